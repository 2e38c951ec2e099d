/*
 * The first request runs at once, then drains the queue; m_running stays set meanwhile, so
 * requests made during the drain join its end.
 */
#include "workbench/OpenRequestQueue.h"

#include "core/Log.h"

bool OpenRequestQueue::run(Request request)
{
    if (m_running) {
        WriteLog(4, "TorvalineControlPanel", "An open waits for the one that runs\n");
        m_waiting.enqueue(std::move(request));
        return true;
    }
    m_running = true;
    const bool opened = request();
    while (!m_waiting.isEmpty())
        m_waiting.dequeue()();
    m_running = false;
    return opened;
}

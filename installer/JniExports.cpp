// The two native methods of the deploy tool's class
// com.orvel.brin.vesk.deploy.VeskDeployUtil, the library's only exports.
#include "installer/MidletInstaller.h"
#include "installer/SerialPortDevices.h"
#include "installer/TextConversion.h"

#include <jni.h>

#include <optional>
#include <string>

namespace {

// The Java text as modified UTF-8, read with its real length; nothing for a
// null reference. Every UTF-16 unit takes at least one byte, so a text of
// more units than maxBytes cannot fit and is refused unread.
std::optional<std::string> modifiedUtf8(JNIEnv *env, jstring text, std::size_t maxBytes)
{
    if (!text || static_cast<std::size_t>(env->GetStringLength(text)) > maxBytes)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(env->GetStringUTFLength(text));
    // Room for the terminator that the JVM writes after the region.
    std::string bytes(length + 1, '\0');
    env->GetStringUTFRegion(text, 0, env->GetStringLength(text), bytes.data());
    bytes.resize(length);
    return bytes;
}

} // namespace

extern "C" JNIEXPORT jobjectArray JNICALL
Java_com_orvel_brin_vesk_deploy_VeskDeployUtil_getSerialPortDevices(JNIEnv *env, jclass)
{
    char buffers[Cobblet::deviceSlotCount][Cobblet::deviceSlotSize] = {};
    int counter = 0;
    Cobblet::listSerialPortDevices(buffers, &counter);

    const jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass)
        return nullptr;
    const jstring empty = env->NewStringUTF("");
    if (!empty)
        return nullptr;
    const jobjectArray devices = env->NewObjectArray(Cobblet::deviceSlotCount, stringClass, empty);
    if (!devices)
        return nullptr;
    for (int index = 0; index < counter; ++index) {
        // The system's names need not be valid modified UTF-8, so the entry
        // goes over as UTF-16.
        const std::u16string entry = Cobblet::utf8ToUtf16(buffers[index]);
        const jstring element =
            env->NewString(reinterpret_cast<const jchar *>(entry.data()), static_cast<jsize>(entry.size()));
        if (!element)
            return nullptr;
        env->SetObjectArrayElement(devices, index, element);
        env->DeleteLocalRef(element);
    }
    return devices;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_brin_vesk_deploy_VeskDeployUtil_installMidlet(JNIEnv *env, jclass, jstring deviceName,
                                                             jstring jadPath, jstring jarPath)
{
    const std::optional<std::string> jad = modifiedUtf8(env, jadPath, Cobblet::pathMaxBytes);
    const std::optional<std::string> jar = modifiedUtf8(env, jarPath, Cobblet::pathMaxBytes);
    const std::optional<std::string> device = modifiedUtf8(env, deviceName, Cobblet::deviceNameMaxBytes);
    if (!jad || !jar || !device)
        return Cobblet::TextRefused;
    return Cobblet::installMidletOnDevice(device->c_str(), jad->c_str(), jar->c_str());
}

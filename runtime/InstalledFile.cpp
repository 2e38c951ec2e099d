/*
 * Copies files into an install and takes the stamps by which a later run knows them again.
 * placeFile() runs one job through copyFile(), which checks and stamps the source, has
 * copyContent() move the bytes and stamps the copy. noteCopyFailure() reads errno, so it has to be
 * called before anything else can change it.
 */
#include "runtime/InstalledFile.h"

#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kCopyBlock = 1024 * 1024;

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool copyContent(int in, int out, CopyFailure *failure)
{
    for (;;) {
        // With null offsets the descriptors' own positions move, so if this fails after 3 MiB the
        // loop below goes on from there.
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kCopyBlock, 0);
        if (copied == 0)
            return true;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
    }
    // File systems that cannot copy in the kernel get a plain read and write;
    // a full disk or a failed read is told by them as well.
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t read = ::read(in, block.data(), kCopyBlock);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            noteCopyFailure(failure, false);
            return false;
        }
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, block.data() + done, size_t(read - done));
            if (written < 0 && errno != EINTR) {
                noteCopyFailure(failure, true);
                return false;
            }
            done += qMax<ssize_t>(written, 0);
        }
    }
}

} // namespace

void noteCopyFailure(CopyFailure *failure, bool atTarget)
{
    if (failure) {
        failure->error = errno;
        failure->atTarget = atTarget;
    }
}

FileStamp stampOf(const struct stat &info)
{
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    stamp.links = info.st_nlink;
    return stamp;
}

// The link count is not compared: a stamp read back from a record holds 0 there.
bool sameSource(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified)
           && sameTime(a.changed, b.changed);
}

bool sameInstalled(const FileStamp &a, const FileStamp &b)
{
    return sameSource(a, b);
}

bool copyFile(const QByteArray &source, const QByteArray &target, FileStamp *copyStamp, FileStamp *sourceStamp,
              CopyFailure *failure)
{
    // O_NONBLOCK lets the open of a FIFO return without waiting for a writer; the fstat() below
    // then refuses it.
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        noteCopyFailure(failure, false);
        return false;
    }
    struct stat sourceInfo;
    if (::fstat(in, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        ::close(in);
        return false;
    }
    // Stamped before the content is read: a write to the source during the copy changes its times,
    // so it no longer matches this stamp.
    if (sourceStamp)
        *sourceStamp = stampOf(sourceInfo);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        noteCopyFailure(failure, true);
    bool ok = out >= 0 && ::lseek(in, 0, SEEK_SET) == 0 && copyContent(in, out, failure);
    struct stat info;
    ok = ok && ::fstat(out, &info) == 0;
    if (ok)
        *copyStamp = stampOf(info);
    // close() can be the first call to report a failed write. After an earlier failure its error
    // is not noted, so the first one stands.
    if (out >= 0 && ::close(out) != 0 && ok) {
        noteCopyFailure(failure, true);
        ok = false;
    }
    ::close(in);
    return ok;
}

// With a part, the target's name leads to either the old file or the whole new one. This needs
// both paths on one file system, as rename() cannot cross to another.
void placeFile(PlaceJob &job)
{
    if (job.part.isEmpty()) {
        job.done = copyFile(job.source, job.target, &job.placed.installed, &job.placed.source, &job.failure);
        return;
    }
    // A rename changes the change time: the copy is stamped where it ends.
    struct stat info;
    job.done = copyFile(job.source, job.part, &job.placed.installed, &job.placed.source, &job.failure);
    if (job.done && (::rename(job.part.constData(), job.target.constData()) != 0
                     || ::lstat(job.target.constData(), &info) != 0)) {
        noteCopyFailure(&job.failure, true);
        job.done = false;
    }
    if (job.done)
        job.placed.installed = stampOf(info);
    else
        ::unlink(job.part.constData());
}

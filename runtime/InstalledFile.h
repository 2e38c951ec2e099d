#ifndef KORDANE_RUNTIME_INSTALLEDFILE_H
#define KORDANE_RUNTIME_INSTALLEDFILE_H

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

// What a file was found with: enough to tell that it is the same file with
// the same content when it is met again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};
    // Not recorded: only what the file was found with.
    nlink_t links = 0;
};

// An installed file and the source file it was copied from.
struct InstalledFile {
    FileStamp source;
    FileStamp installed;
};

FileStamp stampOf(const struct stat &info);

// The same file with the same content: any write changes the size, the
// modification time or the change time, and the change time cannot be set back.
bool sameSource(const FileStamp &a, const FileStamp &b);

// The same file as the install was left: a write in place changes the
// change time even when the size and the modification time are put back.
bool sameInstalled(const FileStamp &a, const FileStamp &b);

// Why a copy failed: the error number of the call that failed, and whether
// it was the target's (a write, a full disk, a read-only folder) rather than
// the source's. No number: the source is not a regular file.
struct CopyFailure {
    int error = 0;
    bool atTarget = false;
};

// Records errno in failure, when one is asked for.
void noteCopyFailure(CopyFailure *failure, bool atTarget);

// Copies source to a new file target; stamps the source as it was read and
// the copy. Only a regular file is copied: a FIFO put in a file's place must
// not hold the copy.
bool copyFile(const QByteArray &source, const QByteArray &target, FileStamp *copyStamp,
              FileStamp *sourceStamp = nullptr, CopyFailure *failure = nullptr);

// One file to put into an install or a stage.
struct PlaceJob {
    QByteArray source;
    QByteArray target;
    // Where the copy is made first, when it replaces the target in one step.
    QByteArray part;
    InstalledFile placed;
    bool done = false;
    CopyFailure failure;
};

void placeFile(PlaceJob &job);

#endif

// A preloaded library that makes one kind of file call fail, for the tests
// that check what a failing disk leaves behind. TESSARIN_FAULT holds
// "CALL PATTERN ERROR [NTH]": CALL is write, fsync, close, rename, unlink,
// access or read, or any for the first five together (rename and unlink
// count their *at forms, named by folder and name); the call fails with ERROR
// (ENOSPC, EIO, EDQUOT or EROFS) when the file's path (for rename, the new
// name's) holds PATTERN (close: only of a file written to; access: only a
// question of writing); NTH counts such calls from 1 and fails only that
// one, 0 or none fails each. ERROR KILL kills the process with SIGKILL
// before the call instead, as a power cut would stop it; ERROR ZERO makes a
// write put no byte and give no error (what a full device may answer).
// Every other call goes on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char call[16];
static char pattern[256];
static int error;
static int kills;
static int zero;
static long nth;
static long seen;
static int ready;

static void readFault(void) {
    if (ready) return;
    ready = 1;
    const char* fault = getenv("TESSARIN_FAULT");
    char name[16] = "";
    if (!fault || sscanf(fault, "%15s %255s %15s %ld", call, pattern, name, &nth) < 3) {
        call[0] = 0;
        return;
    }
    error = strcmp(name, "EIO") == 0 ? EIO : strcmp(name, "EDQUOT") == 0 ? EDQUOT : strcmp(name, "EROFS") == 0 ? EROFS : ENOSPC;
    kills = strcmp(name, "KILL") == 0;
    zero = strcmp(name, "ZERO") == 0;
}

static int failsFor(const char* which, const char* path) {
    readFault();
    const int counted = strcmp(call, which) == 0 || (strcmp(call, "any") == 0 && strcmp(which, "access") != 0);
    if (!call[0] || !counted || !path || !strstr(path, pattern)) return 0;
    ++seen;
    if (nth != 0 && seen != nth) return 0;
    if (kills) kill(getpid(), SIGKILL);
    return 1;
}

static int failsForDescriptor(const char* which, int descriptor) {
    readFault();
    if (!call[0]) return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = 0;
    return failsFor(which, path);
}

ssize_t write(int descriptor, const void* data, size_t count) {
    static ssize_t (*next)(int, const void*, size_t);
    if (!next) next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (descriptor > 2 && failsForDescriptor("write", descriptor)) {
        if (zero) return 0;
        errno = error;
        return -1;
    }
    return next(descriptor, data, count);
}

int fsync(int descriptor) {
    static int (*next)(int);
    if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (failsForDescriptor("fsync", descriptor)) {
        errno = error;
        return -1;
    }
    return next(descriptor);
}

int close(int descriptor) {
    static int (*next)(int);
    if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "close");
    // Only a file written to: closing one that was read cannot lose data.
    const int mode = fcntl(descriptor, F_GETFL);
    if (descriptor > 2 && mode >= 0 && (mode & O_ACCMODE) != O_RDONLY && failsForDescriptor("close", descriptor)) {
        // The descriptor is released all the same, as the kernel does.
        next(descriptor);
        errno = error;
        return -1;
    }
    return next(descriptor);
}

int rename(const char* from, const char* to) {
    static int (*next)(const char*, const char*);
    if (!next) next = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (failsFor("rename", to)) {
        errno = error;
        return -1;
    }
    return next(from, to);
}

int unlink(const char* path) {
    static int (*next)(const char*);
    if (!next) next = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    if (failsFor("unlink", path)) {
        errno = error;
        return -1;
    }
    return next(path);
}

// The path a name in an open folder stands for.
static const char* atPath(int folder, const char* name, char* path, size_t size) {
    if (folder == AT_FDCWD || name[0] == '/') return name;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t length = readlink(link, path, size - 1);
    if (length <= 0) return name;
    path[length] = 0;
    strncat(path, "/", size - strlen(path) - 1);
    strncat(path, name, size - strlen(path) - 1);
    return path;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static int (*next)(int, const char*, int, const char*);
    if (!next) next = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    char path[4096];
    if (failsFor("rename", atPath(toFolder, to, path, sizeof path))) {
        errno = error;
        return -1;
    }
    return next(fromFolder, from, toFolder, to);
}

int unlinkat(int folder, const char* name, int flags) {
    static int (*next)(int, const char*, int);
    if (!next) next = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    char path[4096];
    if (failsFor("unlink", atPath(folder, name, path, sizeof path))) {
        errno = error;
        return -1;
    }
    return next(folder, name, flags);
}

ssize_t read(int descriptor, void* data, size_t count) {
    static ssize_t (*next)(int, void*, size_t);
    if (!next) next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    readFault();
    if (descriptor > 2 && strcmp(call, "read") == 0 && failsForDescriptor("read", descriptor)) {
        errno = error;
        return -1;
    }
    return next(descriptor, data, count);
}

int access(const char* path, int mode) {
    static int (*next)(const char*, int);
    if (!next) next = (int (*)(const char*, int))dlsym(RTLD_NEXT, "access");
    if ((mode & W_OK) && failsFor("access", path)) {
        errno = error;
        return -1;
    }
    return next(path, mode);
}

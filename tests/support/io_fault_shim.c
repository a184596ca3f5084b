/* Preloaded into the shell (LD_PRELOAD) by tests that make its file
 * operations on one folder go wrong, as a kill or a full disk would.
 *
 *   TESSARIN_FAULT_PATH   the calls counted are those on a path holding
 *                         this text (for fsync: the descriptor's file)
 *   TESSARIN_FAULT        kill:     the STEP-th counted call of fsync,
 *                                   rename or unlink kills the process
 *                                   before it happens
 *                         fail:     it fails with ENOSPC instead
 *                         readonly: access(W_OK) answers EROFS, as on a
 *                                   read-only drive
 *   TESSARIN_FAULT_STEP   1 for the first counted call
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long counted = 0;

static int concerns(const char* path) {
    const char* marker = getenv("TESSARIN_FAULT_PATH");
    return marker && *marker && path && strstr(path, marker) != NULL;
}

static int isMode(const char* mode) {
    const char* fault = getenv("TESSARIN_FAULT");
    return fault && strcmp(fault, mode) == 0;
}

/* Nonzero when this call is to fail; does not come back for a kill. */
static int faultHere(const char* path, const char* other) {
    if (!concerns(path) && !concerns(other)) return 0;
    const char* step = getenv("TESSARIN_FAULT_STEP");
    if (!step || ++counted != atol(step)) return 0;
    if (isMode("kill")) kill(getpid(), SIGKILL);
    if (isMode("fail")) {
        errno = ENOSPC;
        return 1;
    }
    return 0;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

int fsync(int descriptor) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    if (faultHere(path, NULL)) return -1;
    return ((int (*)(int))next("fsync"))(descriptor);
}

int rename(const char* from, const char* to) {
    if (faultHere(from, to)) return -1;
    return ((int (*)(const char*, const char*))next("rename"))(from, to);
}

int unlink(const char* path) {
    if (faultHere(path, NULL)) return -1;
    return ((int (*)(const char*))next("unlink"))(path);
}

int access(const char* path, int mode) {
    if ((mode & W_OK) && isMode("readonly") && concerns(path)) {
        errno = EROFS;
        return -1;
    }
    return ((int (*)(const char*, int))next("access"))(path, mode);
}

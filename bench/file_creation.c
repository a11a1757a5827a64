/* The floor under a run that writes many small files into one new folder:
   COUNT files of SIZE bytes made in FOLDER (made here) by THREADS threads,
   each file opened, written and closed, nothing else (bench/sheets.sh).
   With --flushed each file is also saved as sprtool saves a batch's files:
   its writeback started as it is closed, and the file system flushed once
   at the end, so that the files are on the disk when it returns.
   Exit 1 on any failure. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* folder;
static long count, size, threads;
static int flushed;
static char* bytes;
static int failed;

static void* makeFiles(void* first) {
    char name[4096];
    for (long i = (long)first; i < count; i += threads) {
        snprintf(name, sizeof name, "%s/%ld.SPR", folder, i);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes, (size_t)size) != size) failed = 1;
        if (fd >= 0 && flushed) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (fd >= 0 && close(fd) != 0) failed = 1;
    }
    return NULL;
}

int main(int argc, char** argv) {
    flushed = argc > 1 && strcmp(argv[1], "--flushed") == 0;
    if (argc != 5 + flushed) return 1;
    folder = argv[1 + flushed], count = atol(argv[2 + flushed]), size = atol(argv[3 + flushed]);
    threads = atol(argv[4 + flushed]);
    if (count < 0 || size < 0 || threads < 1 || threads > 64 || mkdir(folder, 0755) != 0) return 1;
    bytes = calloc((size_t)size + 1, 1);
    pthread_t made[64];
    for (long t = 0; t < threads; ++t) pthread_create(&made[t], NULL, makeFiles, (void*)t);
    for (long t = 0; t < threads; ++t) pthread_join(made[t], NULL);
    if (flushed) {
        const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || syncfs(fd) != 0) failed = 1;
        if (fd >= 0) close(fd);
    }
    return failed;
}

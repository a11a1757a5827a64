/* target.h on the host: files through stdio. */
#include <stdio.h>
#include <stdlib.h>

#include "target.h"

/* A handle is an index into this table and NULL marks a free slot, so a fifth file open at once
   gets -1. */
static FILE *files[4];

int target_open(const char *name) {
    int i;
    for (i = 0; i < 4; ++i)
        if (files[i] == NULL) {
            /* A failed fopen stores NULL, which leaves the slot free. */
            files[i] = fopen(name, "wb");
            return files[i] != NULL ? i : -1;
        }
    return -1;
}

int target_write(int handle, const void *bytes, size_t n) { return fwrite(bytes, 1, n, files[handle]) == n ? 0 : 1; }

void target_close(int handle) {
    fclose(files[handle]);
    files[handle] = NULL;
}

void target_exit(int ok) { exit(ok ? 0 : 1); }

void target_mark(void) {}

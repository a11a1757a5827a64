/* What a program run on an emulated Cortex-M board has of the outside:
   files on the host through semihosting, and an exit status. The same
   calls on the host (host.c) let one program run on both. */
#ifndef SPRCUT_TARGET_H
#define SPRCUT_TARGET_H

#include <stddef.h>

/* Opens `name` for writing (binary, truncated): a handle, or -1. */
int target_open(const char *name);
/* Writes n bytes: 0 when all were written. */
int target_write(int handle, const void *bytes, size_t n);
void target_close(int handle);
/* Ends the program: QEMU exits 0 when ok, 1 otherwise. */
void target_exit(int ok);
/* Called around code whose instructions are counted (bench/): each call is
   a mark that the counting plugin reports. */
void target_mark(void);

#endif

/* The start of a bare-metal program for QEMU's Cortex-M boards: the vector
   table, .data copied and .bss zeroed from what the linker script says,
   then main, and the host reached through Arm semihosting (BKPT 0xAB). */
#include <stdint.h>
#include <string.h>

#include "target.h"

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(void);

/* One semihosting call: the operation in r0, its block in r1; the result in r0. */
static int semihost(int operation, void *block) {
    register int r0 __asm__("r0") = operation;
    register void *r1 __asm__("r1") = block;
    __asm__ volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

enum { SYS_OPEN = 0x01, SYS_CLOSE = 0x02, SYS_WRITE = 0x05, SYS_EXIT = 0x18 };

int target_open(const char *name) {
    uint32_t block[3];
    block[0] = (uint32_t)(uintptr_t)name;
    block[1] = 5; /* "wb" */
    block[2] = (uint32_t)strlen(name);
    return semihost(SYS_OPEN, block);
}

int target_write(int handle, const void *bytes, size_t n) {
    uint32_t block[3];
    block[0] = (uint32_t)handle;
    block[1] = (uint32_t)(uintptr_t)bytes;
    block[2] = (uint32_t)n;
    return semihost(SYS_WRITE, block); /* the bytes not written */
}

void target_close(int handle) {
    uint32_t block[1];
    block[0] = (uint32_t)handle;
    semihost(SYS_CLOSE, block);
}

void target_exit(int ok) {
    /* On 32-bit Arm the reason is r1 itself: ApplicationExit, or an error. */
    semihost(SYS_EXIT, (void *)(uintptr_t)(ok ? 0x20026u : 0x20023u));
    for (;;) {
    }
}

/* noinline and with a side effect, so that each call stays a call. */
__attribute__((noinline)) void target_mark(void) { __asm__ volatile("" ::: "memory"); }

void reset(void) {
    uint32_t *from = &__data_load, *to = &__data_start;
    while (to < &__data_end) *to++ = *from++;
    for (to = &__bss_start; to < &__bss_end; ++to) *to = 0;
    target_exit(main() == 0);
}

static void fault(void) { target_exit(0); }

/* The initial stack, reset, then NMI and HardFault, which end the run. */
__attribute__((section(".vectors"), used)) static void (*const vectors[4])(void) = {
    (void (*)(void))(uintptr_t)&__stack_top, reset, fault, fault};

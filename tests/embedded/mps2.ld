/* Arm MPS2 (AN385 Cortex-M3, AN386 Cortex-M4): 4 MiB at 0 as the code's
   memory, 4 MiB at 0x20000000 as RAM. */
MEMORY {
    FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 4M
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}
INCLUDE sections.ld

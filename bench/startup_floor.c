/* The floor under a small cut: a static C program that reads the whole
   picture file and writes a sprite's worth of its bytes (200 x 150 16-bit
   pixels and the header), decoding nothing (bench/startup.sh). With
   --durable it saves as sprtool saves a sprite: a temporary beside the
   target, flushed, renamed over it, and the folder flushed. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned char buffer[1 << 20];

int main(int argc, char** argv) {
    const int durable = argc == 4 && strcmp(argv[1], "--durable") == 0;
    if (argc != 3 + durable) return 2;
    const char* picture = argv[1 + durable];
    const char* target = argv[2 + durable];
    const int in = open(picture, O_RDONLY);
    if (in < 0) return 1;
    size_t got = 0;
    ssize_t n;
    while (got < sizeof buffer && (n = read(in, buffer + got, sizeof buffer - got)) > 0) got += (size_t)n;
    close(in);
    size_t want = 200 * 150 * 2 + 4;
    if (want > got) want = got;
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.saving", target);
    const int out = open(durable ? temporary : target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || write(out, buffer, want) != (ssize_t)want) return 1;
    if (durable && fsync(out) != 0) return 1;
    if (close(out) != 0) return 1;
    if (!durable) return 0;
    if (rename(temporary, target) != 0) return 1;
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", target);
    char* slash = strrchr(folder, '/');
    if (slash != NULL) *slash = '\0'; else strcpy(folder, ".");
    const int dir = open(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) return 1;
    close(dir);
    return 0;
}

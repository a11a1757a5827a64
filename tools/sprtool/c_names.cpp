#include "sprtool/c_names.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_set>

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The names a program may find taken, one list for C and C++: keywords,
// then what the standard headers declare or define, then the macros of
// compilers and of the common embedded and Windows headers.
const std::unordered_set<std::string_view>& claimedNames() {
    static const std::unordered_set<std::string_view> kNames = {
        // C99, C11 (the _X ones are reserved anyway), C23
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
        "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "alignas",
        "alignof", "bool", "constexpr", "false", "nullptr", "static_assert", "thread_local", "true", "typeof",
        "typeof_unqual",
        // C++ through C++23, its alternative tokens and those of <iso646.h>
        "asm", "catch", "char8_t", "char16_t", "char32_t", "class", "concept", "consteval", "constinit", "const_cast",
        "co_await", "co_return", "co_yield", "decltype", "delete", "dynamic_cast", "explicit", "export", "friend",
        "mutable", "namespace", "new", "noexcept", "operator", "private", "protected", "public", "reinterpret_cast",
        "requires", "static_cast", "template", "this", "throw", "try", "typeid", "typename", "using", "virtual",
        "wchar_t", "and", "and_eq", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq",
        "final", "override", "import", "module", "synchronized", "reflexpr",
        // the program's own
        "main",
        // <stddef.h>, <stdint.h> (with the patterns in isClaimedCName), <stdbool.h>, <stdalign.h>,
        // <stdnoreturn.h>, <stdarg.h>, <limits.h>, <assert.h>, <errno.h>
        "NULL", "offsetof", "unreachable", "SIZE_MAX", "PTRDIFF_MIN", "PTRDIFF_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX",
        "WCHAR_MIN", "WCHAR_MAX", "WINT_MIN", "WINT_MAX", "SIZE_WIDTH", "PTRDIFF_WIDTH", "SIG_ATOMIC_WIDTH",
        "WCHAR_WIDTH", "WINT_WIDTH", "noreturn", "va_list", "va_start", "va_arg", "va_end", "va_copy", "CHAR_BIT",
        "CHAR_MIN", "CHAR_MAX", "SCHAR_MIN", "SCHAR_MAX", "UCHAR_MAX", "SHRT_MIN", "SHRT_MAX", "USHRT_MAX", "LONG_MIN",
        "LONG_MAX", "ULONG_MAX", "LLONG_MIN", "LLONG_MAX", "ULLONG_MAX", "MB_LEN_MAX", "BOOL_WIDTH", "CHAR_WIDTH",
        "SCHAR_WIDTH", "UCHAR_WIDTH", "SHRT_WIDTH", "USHRT_WIDTH", "LONG_WIDTH", "ULONG_WIDTH", "LLONG_WIDTH",
        "ULLONG_WIDTH", "BITINT_MAXWIDTH", "assert", "errno", "EDOM", "EILSEQ", "ERANGE",
        // <ctype.h>
        "isalnum", "isalpha", "isblank", "iscntrl", "isdigit", "isgraph", "islower", "isprint", "ispunct", "isspace",
        "isupper", "isxdigit", "tolower", "toupper",
        // <stdio.h>
        "FILE", "BUFSIZ", "EOF", "FOPEN_MAX", "FILENAME_MAX", "L_tmpnam", "SEEK_CUR", "SEEK_END", "SEEK_SET", "TMP_MAX",
        "stderr", "stdin", "stdout", "remove", "rename", "tmpfile", "tmpnam", "fclose", "fflush", "fopen", "freopen",
        "setbuf", "setvbuf", "fprintf", "fscanf", "printf", "scanf", "snprintf", "sprintf", "sscanf", "vfprintf",
        "vfscanf", "vprintf", "vscanf", "vsnprintf", "vsprintf", "vsscanf", "fgetc", "fgets", "fputc", "fputs", "getc",
        "getchar", "gets", "putc", "putchar", "puts", "ungetc", "fread", "fwrite", "fgetpos", "fseek", "fsetpos",
        "ftell", "rewind", "clearerr", "feof", "ferror", "perror",
        // <stdlib.h>
        "EXIT_FAILURE", "EXIT_SUCCESS", "MB_CUR_MAX", "RAND_MAX", "atof", "atoi", "atol", "atoll", "strtod", "strtof",
        "strtold", "strtol", "strtoll", "strtoul", "strtoull", "rand", "srand", "aligned_alloc", "calloc", "free",
        "malloc", "realloc", "free_sized", "free_aligned_sized", "abort", "atexit", "at_quick_exit", "exit", "getenv",
        "quick_exit", "system", "bsearch", "qsort", "abs", "labs", "llabs", "div", "ldiv", "lldiv", "mblen", "mbtowc",
        "wctomb", "mbstowcs", "wcstombs", "memalignment",
        // <string.h>
        "memcpy", "memccpy", "memmove", "memset", "memcmp", "memchr", "strcpy", "strncpy", "strcat", "strncat",
        "strcmp", "strcoll", "strncmp", "strxfrm", "strchr", "strcspn", "strpbrk", "strrchr", "strspn", "strstr",
        "strtok", "strerror", "strlen", "strdup", "strndup",
        // <time.h>, <setjmp.h>, <signal.h>, <locale.h>, <inttypes.h>
        "CLOCKS_PER_SEC", "TIME_UTC", "clock", "difftime", "mktime", "time", "timespec_get", "timegm", "asctime",
        "ctime", "gmtime", "localtime", "gmtime_r", "localtime_r", "strftime", "setjmp", "longjmp", "jmp_buf", "signal",
        "raise", "SIG_DFL", "SIG_ERR", "SIG_IGN", "SIGABRT", "SIGFPE", "SIGILL", "SIGINT", "SIGSEGV", "SIGTERM",
        "setlocale", "localeconv", "LC_ALL", "LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
        "imaxabs", "imaxdiv", "strtoimax", "strtoumax", "wcstoimax", "wcstoumax", "WEOF",
        // <math.h> beyond its functions (below)
        "HUGE_VAL", "HUGE_VALF", "HUGE_VALL", "INFINITY", "NAN", "FP_INFINITE", "FP_NAN", "FP_NORMAL", "FP_SUBNORMAL",
        "FP_ZERO", "FP_FAST_FMA", "FP_ILOGB0", "FP_ILOGBNAN", "MATH_ERRNO", "MATH_ERREXCEPT", "math_errhandling",
        "fpclassify", "isfinite", "isinf", "isnan", "isnormal", "signbit", "isgreater", "isgreaterequal", "isless",
        "islessequal", "islessgreater", "isunordered",
        // <complex.h>
        "complex", "imaginary", "I", "cabs", "carg", "cimag", "conj", "cproj", "creal", "CMPLX",
        // what glibc's and newlib's headers declare outside strict modes, and <unistd.h>
        "random", "srandom", "index", "rindex", "bcopy", "bzero", "bcmp", "ffs", "strsep", "setenv", "unsetenv",
        "putenv", "mkstemp", "realpath", "fileno", "popen", "pclose", "getline", "fdopen", "dprintf", "read", "write",
        "open", "close", "link", "unlink", "sleep", "usleep", "pause", "pipe", "fork", "dup", "alarm", "sync", "access",
        "chdir", "kill", "wait", "select", "poll", "optarg", "optind", "environ",
        // C++'s namespaces, the macros of compilers outside their strict modes, and of common
        // headers (Windows, Arduino)
        "std", "posix", "unix", "linux", "i386", "mips", "sparc", "sun", "vax", "min", "max", "PROGMEM"};
    return kNames;
}

// <math.h>'s functions; each is also claimed with f and l after it, and
// with c before it for <complex.h>.
const std::unordered_set<std::string_view>& mathFunctions() {
    static const std::unordered_set<std::string_view> kNames = {
        "acos",  "asin",  "atan",      "atan2",  "cos",      "sin",    "tan",       "acosh",      "asinh",
        "atanh", "cosh",  "sinh",      "tanh",   "exp",      "exp2",   "expm1",     "frexp",      "ilogb",
        "ldexp", "log",   "log10",     "log1p",  "log2",     "logb",   "modf",      "scalbn",     "scalbln",
        "cbrt",  "fabs",  "hypot",     "pow",    "sqrt",     "erf",    "erfc",      "lgamma",     "tgamma",
        "ceil",  "floor", "nearbyint", "rint",   "lrint",    "llrint", "round",     "lround",     "llround",
        "trunc", "fmod",  "remainder", "remquo", "copysign", "nan",    "nextafter", "nexttoward", "fdim",
        "fmax",  "fmin",  "fma"};
    return kNames;
}

bool isMathName(std::string_view name) {
    const auto& functions = mathFunctions();
    if (functions.count(name)) return true;
    if (!name.empty() && (name.back() == 'f' || name.back() == 'l') && functions.count(name.substr(0, name.size() - 1)))
        return true;
    return name.size() > 1 && name[0] == 'c' && isMathName(name.substr(1));
}

// Reads one UTF-8 character at text[at]: its code point and length, or
// false for a byte that starts none (overlong forms and surrogates too),
// with a length of 1: the callers go on at the next byte.
bool readUtf8(const std::string& text, std::size_t at, uint32_t& codePoint, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    length = 1;
    if (first < 0x80) {
        codePoint = first;
        return true;
    }
    const std::size_t n = first >= 0xF0 && first <= 0xF4  ? 4
                          : first >= 0xE0                 ? 3
                          : first >= 0xC2 && first < 0xE0 ? 2
                                                          : 0;
    if (n == 0 || first > 0xF4 || at + n > text.size()) return false;
    uint32_t value = first & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < lowest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    codePoint = value, length = n;
    return true;
}

std::string hex(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace

bool isCIdentifier(const std::string& name) {
    if (name.empty() || isAsciiDigit(name[0])) return false;
    for (char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
    return true;
}

bool isClaimedCName(const std::string& name) {
    const std::string_view n = name;
    if (startsWith(n, "_") || n.find("__") != std::string_view::npos || endsWith(n, "_t")) return true;
    if (claimedNames().count(n) || isMathName(n)) return true;
    // <stdint.h>'s macros, INT8_MAX .. UINTMAX_C, and what <inttypes.h>
    // reserves: PRI and SCN, then a lowercase letter or X.
    if ((startsWith(n, "INT") || startsWith(n, "UINT")) &&
        (endsWith(n, "_MAX") || endsWith(n, "_MIN") || endsWith(n, "_C") || endsWith(n, "_WIDTH")))
        return true;
    if ((startsWith(n, "PRI") || startsWith(n, "SCN")) && n.size() > 3 && ((n[3] >= 'a' && n[3] <= 'z') || n[3] == 'X'))
        return true;
    // Prefixes the C library keeps for itself: <threads.h>, <stdatomic.h>, <stdbit.h>.
    for (std::string_view prefix : {"thrd_", "mtx_", "cnd_", "tss_", "atomic_", "memory_order_", "ATOMIC_", "stdc_"})
        if (startsWith(n, prefix)) return true;
    return false;
}

std::string identifierPart(const std::string& text) {
    std::string part;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        uint32_t codePoint = 0;
        std::size_t length = 1;
        if (isAsciiLetter(c) || isAsciiDigit(c)) {
            part += c;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            if (!part.empty() && part.back() != '_') part += '_';
        } else if (readUtf8(text, i, codePoint, length)) {
            part += codePoint > 0xFFFF ? 'U' : 'u';
            part += hex(codePoint, codePoint > 0xFFFF ? 8 : 4);
        } else {
            part += 'x';
            part += hex(static_cast<unsigned char>(c), 2);
        }
        i += length;
    }
    while (!part.empty() && part.back() == '_') part.pop_back();
    return part;
}

namespace {

// Characters that reorder the text around them (bidirectional controls):
// in a comment they would show other code than the compiler reads, and
// compilers refuse them unpaired.
bool reordersText(uint32_t codePoint) {
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069) ||
           codePoint == 0x200E || codePoint == 0x200F || codePoint == 0x061C;
}

}  // namespace

std::string commentText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t codePoint = 0;
        std::size_t length = 1;
        if (c >= 0x80) {
            if (readUtf8(text, i, codePoint, length) && !reordersText(codePoint))
                out.append(text, i, length);
            else
                out += '?';
        } else if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
        i += length;
        // No "*/" to end the comment, no "/*" for -Wcomment, and no "??" to
        // start a trigraph (??/ is a backslash, which can join lines).
        const std::size_t n = out.size();
        const std::string_view last = n >= 2 ? std::string_view(out).substr(n - 2) : std::string_view();
        if (last == "*/" || last == "/*" || last == "??") out.insert(n - 1, 1, ' ');
    }
    return out;
}

bool isIncludableName(const std::string& name) {
    if (name.empty() || name.find("//") != std::string::npos || name.find("/*") != std::string::npos ||
        name.find("??") != std::string::npos)
        return false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        uint32_t codePoint = 0;
        std::size_t length = 1;
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\') return false;
        if (c >= 0x80 && !readUtf8(name, i, codePoint, length)) return false;
        i += length;
    }
    return true;
}

// Exit-status macros for GoogleTest's death tests on Windows, where the
// status a predicate receives is the child's exit code. A hardware exception
// that ends the child (an access violation at a guard page, 0xC0000005)
// leaves its NTSTATUS code, with both top bits set, as the exit code: that is
// the counterpart of being killed by a signal. On the include path of the
// Windows build only.
#pragma once

#include <stdint.h>

#define ZEMBRA_EXIT_IS_EXCEPTION(s) ((((uint32_t)(s)) & 0xC0000000u) == 0xC0000000u)
#define WIFSIGNALED(s) ZEMBRA_EXIT_IS_EXCEPTION(s)
#define WTERMSIG(s) ((int)(s))
#define WIFEXITED(s) (!ZEMBRA_EXIT_IS_EXCEPTION(s))
#define WEXITSTATUS(s) (((uint32_t)(s)) & 0xFFu)

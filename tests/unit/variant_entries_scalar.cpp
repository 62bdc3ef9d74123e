// Compiles the shared entry definitions with ZEMBRA_FAST_PATHS set to 0 beforehand.
#define ZEMBRA_FAST_PATHS 0
#include "variant_entries_impl.h"

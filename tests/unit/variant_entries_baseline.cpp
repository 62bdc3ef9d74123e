// Builds the *_baseline entries; the macro must precede the include that tests it.
#define ZEMBRA_AVX2_BUILD 0
#include "variant_entries_impl.h"

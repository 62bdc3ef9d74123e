#include "variant_entries_impl.h"

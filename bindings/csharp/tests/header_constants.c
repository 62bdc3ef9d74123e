/* Prints the constants of the C headers that the C# bindings restate (a
 * message buffer's size, the status numbers they act on, the JSON flag, the
 * variant names),
 * for the C# check to compare with its own:
 *
 *   constant NAME VALUE
 */
#include <stdio.h>

#include "zembra_host.h"

int main(void) {
    printf("constant ZEMBRA_ERROR_SIZE %d\n", ZEMBRA_ERROR_SIZE);
    printf("constant ZEMBRA_OK %d\n", (int)ZEMBRA_OK);
    printf("constant ZEMBRA_ERROR_CPU %d\n", (int)ZEMBRA_ERROR_CPU);
    printf("constant ZEMBRA_ERROR_MEMORY %d\n", (int)ZEMBRA_ERROR_MEMORY);
    printf("constant ZEMBRA_JSON_ONE_LINE %u\n", (unsigned)ZEMBRA_JSON_ONE_LINE);
    printf("constant ZEMBRA_VARIANT_AVX2 %s\n", ZEMBRA_VARIANT_AVX2);
    printf("constant ZEMBRA_VARIANT_BASELINE %s\n", ZEMBRA_VARIANT_BASELINE);
    return 0;
}

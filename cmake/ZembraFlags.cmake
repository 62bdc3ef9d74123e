# Target processor: Haswell-class x86-64 with AVX2.
set(ZEMBRA_ARCH_FLAGS -mavx2 -mbmi -mbmi2 -mlzcnt -mpopcnt -mfma)

# Our own code treats warnings as errors, so narrowing between the 64-bit
# counters and the 32-bit record fields is always written out on purpose.
set(ZEMBRA_WARNING_FLAGS -Wall -Wextra -Wconversion -Wshadow -Werror)

if(ZEMBRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

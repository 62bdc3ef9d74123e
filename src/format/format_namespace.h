// The format's rules (src/format/) are plain byte tests and constants with no
// vector code, shared by the engine and the host helper so that the two never
// disagree on where a section starts or what a file's version is.
//
// Each includer compiles its own copy for its own processor: the engine's
// builds into their own namespaces (zembra::avx2, zembra::baseline), the
// helper into zembra_host. One inline function compiled for two processors
// under one name would let the linker keep either copy for both.
#pragma once

#if defined(ZEMBRA_BUILDING_HOST)
#define ZEMBRA_FORMAT_BEGIN namespace zembra_host {
#define ZEMBRA_FORMAT_END }
#ifndef ZEMBRA_INLINE
#define ZEMBRA_INLINE inline
#endif
#else
#include "../base/engine_config.h"
#define ZEMBRA_FORMAT_BEGIN ZEMBRA_NAMESPACE_BEGIN
#define ZEMBRA_FORMAT_END ZEMBRA_NAMESPACE_END
#endif

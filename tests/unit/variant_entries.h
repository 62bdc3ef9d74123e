// The decimal readers of both engine variants under distinct names, so one
// test can hold the fast paths against the scalar definitions on the same
// bytes. Each *_checks.h translation unit defines its variant's set.
#pragma once

namespace zembra_test {

const char* scan_double_fast(const char* b, const char* e, double* out);
const char* scan_double_scalar(const char* b, const char* e, double* out);
const char* read_double_field_fast(const char* b, const char* e, double* out, double bound);
const char* read_double_field_scalar(const char* b, const char* e, double* out, double bound);
const char* read_float_field_fast(const char* b, const char* e, float* out, float bound);
const char* read_float_field_scalar(const char* b, const char* e, float* out, float bound);

}  // namespace zembra_test

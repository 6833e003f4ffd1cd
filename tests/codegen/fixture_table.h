/* The generated functions of every codegen fixture, as the generated table
 * lists them (C, included by the generated table and by the C++ test). */
#ifndef TSK_TESTS_CODEGEN_FIXTURE_TABLE_H
#define TSK_TESTS_CODEGEN_FIXTURE_TABLE_H

#ifdef __cplusplus
extern "C" {
#endif

struct CodegenFixture {
  const char* name;
  int (*evaluate)(const double* x, double* y);
  int (*jacobian)(const double* x, const double* u, double* A, double* B, double* y0);
  int (*evaluate_float)(const float* x, float* y);
  int (*jacobian_float)(const float* x, const float* u, float* A, float* B, float* y0);
};

extern const struct CodegenFixture codegen_fixtures[];
extern const int codegen_fixture_count;

#ifdef __cplusplus
}
#endif

#endif

// g++ traces comparisons of floating-point values as well, through two hooks
// the libFuzzer runtime does not define. They stay empty: libFuzzer learns
// from integer comparisons only.

extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}

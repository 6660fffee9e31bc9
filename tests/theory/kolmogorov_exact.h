// A reference for the tests, independent of the theory's own: the exact distribution of the
// Kolmogorov distance of n independent draws from a continuous law, P(D_n < d), by the matrix
// method of Marsaglia, Tsang and Wang (2003), in extended precision with the matrix power's
// exponent kept apart so that nothing overflows.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace theory_test {

class KolmogorovExact {
 public:
  // P(D_n < d).
  static long double Below(int n, long double d) {
    const int k = static_cast<int>(n * d) + 1;
    const int m = 2 * k - 1;
    const long double h = k - n * d;
    Matrix H(m);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) H.At(i, j) = i - j + 1 < 0 ? 0.0L : 1.0L;
    }
    for (int i = 0; i < m; ++i) {
      H.At(i, 0) -= std::pow(h, static_cast<long double>(i + 1));
      H.At(m - 1, i) -= std::pow(h, static_cast<long double>(m - i));
    }
    if (2.0L * h - 1.0L > 0.0L) H.At(m - 1, 0) += std::pow(2.0L * h - 1.0L, m);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        for (int g = 1; g <= i - j + 1; ++g) H.At(i, j) /= g;
      }
    }
    Matrix power = Matrix::Identity(m);
    int power_exponent = 0;  // of 10
    Matrix square = H;
    int square_exponent = 0;
    for (int e = n; e != 0; e >>= 1) {
      if ((e & 1) != 0) {
        power = power * square;
        power_exponent += square_exponent;
        Rescale(power, power_exponent, k);
      }
      if (e > 1) {
        square = square * square;
        square_exponent *= 2;
        Rescale(square, square_exponent, k);
      }
    }
    long double s = power.At(k - 1, k - 1);
    for (int i = 1; i <= n; ++i) {
      s = s * i / n;
      if (s < 1e-140L) {
        s *= 1e140L;
        power_exponent -= 140;
      }
    }
    return s * std::pow(10.0L, static_cast<long double>(power_exponent));
  }

 private:
  struct Matrix {
    explicit Matrix(int size) : n(size), v(static_cast<std::size_t>(size * size), 0.0L) {}
    static Matrix Identity(int size) {
      Matrix I(size);
      for (int i = 0; i < size; ++i) I.At(i, i) = 1.0L;
      return I;
    }
    long double& At(int i, int j) { return v[static_cast<std::size_t>(i * n + j)]; }
    long double At(int i, int j) const { return v[static_cast<std::size_t>(i * n + j)]; }
    Matrix operator*(const Matrix& other) const {
      Matrix product(n);
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
          const long double a = At(i, k);
          if (a == 0.0L) continue;
          for (int j = 0; j < n; ++j) product.At(i, j) += a * other.At(k, j);
        }
      }
      return product;
    }
    int n;
    std::vector<long double> v;
  };

  static void Rescale(Matrix& M, int& exponent, int k) {
    if (M.At(k - 1, k - 1) <= 1e140L) return;
    for (long double& x : M.v) x *= 1e-140L;
    exponent += 140;
  }
};

}  // namespace theory_test

// A reference for the tests, independent of the theory's own: the exact distribution of the
// Kolmogorov distance of n independent draws from a continuous law, P(D_n < d), by the matrix
// method of Marsaglia, Tsang and Wang (2003), in double precision with the matrix power's
// exponent kept apart so that nothing overflows.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace theory_test {

class KolmogorovExact {
 public:
  // P(D_n < d).
  static double Below(int n, double d) {
    const int k = static_cast<int>(n * d) + 1;
    const int m = 2 * k - 1;
    const double h = k - n * d;
    Matrix H(m);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) H.At(i, j) = i - j + 1 < 0 ? 0.0 : 1.0;
    }
    for (int i = 0; i < m; ++i) {
      H.At(i, 0) -= std::pow(h, static_cast<double>(i + 1));
      H.At(m - 1, i) -= std::pow(h, static_cast<double>(m - i));
    }
    if (2.0 * h - 1.0 > 0.0) H.At(m - 1, 0) += std::pow(2.0 * h - 1.0, m);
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
    double s = power.At(k - 1, k - 1);
    for (int i = 1; i <= n; ++i) {
      s = s * i / n;
      if (s < 1e-140) {
        s *= 1e140;
        power_exponent -= 140;
      }
    }
    return s * std::pow(10.0, static_cast<double>(power_exponent));
  }

 private:
  struct Matrix {
    explicit Matrix(int size) : n(size), v(static_cast<std::size_t>(size * size), 0.0) {}
    static Matrix Identity(int size) {
      Matrix I(size);
      for (int i = 0; i < size; ++i) I.At(i, i) = 1.0;
      return I;
    }
    double& At(int i, int j) { return v[static_cast<std::size_t>(i * n + j)]; }
    double At(int i, int j) const { return v[static_cast<std::size_t>(i * n + j)]; }
    Matrix operator*(const Matrix& other) const {
      Matrix product(n);
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
          const double a = At(i, k);
          if (a == 0.0) continue;
          for (int j = 0; j < n; ++j) product.At(i, j) += a * other.At(k, j);
        }
      }
      return product;
    }
    int n;
    std::vector<double> v;
  };

  static void Rescale(Matrix& M, int& exponent, int k) {
    if (M.At(k - 1, k - 1) <= 1e140) return;
    for (double& x : M.v) x *= 1e-140;
    exponent += 140;
  }
};

}  // namespace theory_test

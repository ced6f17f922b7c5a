/*
 * Inverts and multiplies 4x4 float matrices held as flat arrays of 16. The inverse is built in
 * local arrays and written over its input at the end, while the product goes to a separate output.
 * The product treats the arrays as column-major, so element (row, column) is at row + 4 * column;
 * the inverse comes out right for either layout, since transposing and inverting can be done in
 * either order.
 */
#include "platform/vector3d.h"

float* InvertMatrix(float m[16]) {
  // Transpose into src, then the cofactors from products of pairs of elements (Cramer's rule).
  float src[16];
  for (int i = 0; i < 4; ++i) {
    src[i] = m[i * 4];
    src[i + 4] = m[i * 4 + 1];
    src[i + 8] = m[i * 4 + 2];
    src[i + 12] = m[i * 4 + 3];
  }
  float tmp[12];
  float dst[16];

  // Products from the last two rows of src, in pairs: each even entry minus the odd one after it
  // is a 2x2 determinant, such as src[10] * src[15] - src[11] * src[14]. They serve dst[0] to
  // dst[7].
  tmp[0] = src[10] * src[15];
  tmp[1] = src[11] * src[14];
  tmp[2] = src[9] * src[15];
  tmp[3] = src[11] * src[13];
  tmp[4] = src[9] * src[14];
  tmp[5] = src[10] * src[13];
  tmp[6] = src[8] * src[15];
  tmp[7] = src[11] * src[12];
  tmp[8] = src[8] * src[14];
  tmp[9] = src[10] * src[12];
  tmp[10] = src[8] * src[13];
  tmp[11] = src[9] * src[12];

  // Each cofactor is gathered in two steps, first the terms with a plus sign, then those with a
  // minus.
  dst[0] = tmp[0] * src[5] + tmp[3] * src[6] + tmp[4] * src[7];
  dst[0] -= tmp[1] * src[5] + tmp[2] * src[6] + tmp[5] * src[7];
  dst[1] = tmp[1] * src[4] + tmp[6] * src[6] + tmp[9] * src[7];
  dst[1] -= tmp[0] * src[4] + tmp[7] * src[6] + tmp[8] * src[7];
  dst[2] = tmp[2] * src[4] + tmp[7] * src[5] + tmp[10] * src[7];
  dst[2] -= tmp[3] * src[4] + tmp[6] * src[5] + tmp[11] * src[7];
  dst[3] = tmp[5] * src[4] + tmp[8] * src[5] + tmp[11] * src[6];
  dst[3] -= tmp[4] * src[4] + tmp[9] * src[5] + tmp[10] * src[6];
  dst[4] = tmp[1] * src[1] + tmp[2] * src[2] + tmp[5] * src[3];
  dst[4] -= tmp[0] * src[1] + tmp[3] * src[2] + tmp[4] * src[3];
  dst[5] = tmp[0] * src[0] + tmp[7] * src[2] + tmp[8] * src[3];
  dst[5] -= tmp[1] * src[0] + tmp[6] * src[2] + tmp[9] * src[3];
  dst[6] = tmp[3] * src[0] + tmp[6] * src[1] + tmp[11] * src[3];
  dst[6] -= tmp[2] * src[0] + tmp[7] * src[1] + tmp[10] * src[3];
  dst[7] = tmp[4] * src[0] + tmp[9] * src[1] + tmp[10] * src[2];
  dst[7] -= tmp[5] * src[0] + tmp[8] * src[1] + tmp[11] * src[2];

  // The same pairs from the first two rows of src, for dst[8] to dst[15]. This overwrites tmp, so
  // the first eight cofactors must be finished by now.
  tmp[0] = src[2] * src[7];
  tmp[1] = src[3] * src[6];
  tmp[2] = src[1] * src[7];
  tmp[3] = src[3] * src[5];
  tmp[4] = src[1] * src[6];
  tmp[5] = src[2] * src[5];
  tmp[6] = src[0] * src[7];
  tmp[7] = src[3] * src[4];
  tmp[8] = src[0] * src[6];
  tmp[9] = src[2] * src[4];
  tmp[10] = src[0] * src[5];
  tmp[11] = src[1] * src[4];

  dst[8] = tmp[0] * src[13] + tmp[3] * src[14] + tmp[4] * src[15];
  dst[8] -= tmp[1] * src[13] + tmp[2] * src[14] + tmp[5] * src[15];
  dst[9] = tmp[1] * src[12] + tmp[6] * src[14] + tmp[9] * src[15];
  dst[9] -= tmp[0] * src[12] + tmp[7] * src[14] + tmp[8] * src[15];
  dst[10] = tmp[2] * src[12] + tmp[7] * src[13] + tmp[10] * src[15];
  dst[10] -= tmp[3] * src[12] + tmp[6] * src[13] + tmp[11] * src[15];
  dst[11] = tmp[5] * src[12] + tmp[8] * src[13] + tmp[11] * src[14];
  dst[11] -= tmp[4] * src[12] + tmp[9] * src[13] + tmp[10] * src[14];
  dst[12] = tmp[2] * src[10] + tmp[5] * src[11] + tmp[1] * src[9];
  dst[12] -= tmp[4] * src[11] + tmp[0] * src[9] + tmp[3] * src[10];
  dst[13] = tmp[8] * src[11] + tmp[0] * src[8] + tmp[7] * src[10];
  dst[13] -= tmp[6] * src[10] + tmp[9] * src[11] + tmp[1] * src[8];
  dst[14] = tmp[6] * src[9] + tmp[11] * src[11] + tmp[3] * src[8];
  dst[14] -= tmp[10] * src[11] + tmp[2] * src[8] + tmp[7] * src[9];
  dst[15] = tmp[10] * src[10] + tmp[4] * src[8] + tmp[9] * src[9];
  dst[15] -= tmp[8] * src[9] + tmp[11] * src[10] + tmp[5] * src[8];

  // Expands along the first row of src, reusing its cofactors. For a diagonal of 2, 4, 5, 1,
  // dst[0] is 20 and det is 2 * 20 = 40, so m[0] becomes 20 / 40 = 0.5. The matrix must have a
  // nonzero determinant.
  const float det = src[0] * dst[0] + src[1] * dst[1] + src[2] * dst[2] + src[3] * dst[3];
  const float r = 1.0f / det;
  for (int j = 0; j < 16; ++j) m[j] = dst[j] * r;
  return m;
}

// Computes a times b, so on a column vector b acts first and a second. The output must not overlap
// either input, because elements are stored while later sums still read a and b.
void MultiplyMatrices(const float a[16], const float b[16], float out[16]) {
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      float sum = 0;
      // Row i of a against column j of b. For two pure translations, out[12] is a[0] * b[12] +
      // a[12] * b[15] plus zeros: shifts of 3 in a and 2 in b give 1 * 2 + 3 * 1 = 5.
      for (int k = 0; k < 4; ++k) sum += a[i + 4 * k] * b[k + 4 * j];
      out[i + 4 * j] = sum;
    }
}

// Doubles and floats written as the C++ tools write them with
// std::to_chars(first, last, value): the fewest significant digits that read
// back to the same bits (of that type: a float prints as 0.7, not as the
// double 0.699999988079071), the closest such digits to the exact value, ties
// to even, laid out in fixed or scientific notation, whichever is shorter
// (fixed on a tie), and a whole number in fixed notation with all its exact
// digits. .NET's "R" format differs in digits (it is not always shortest)
// and in layout (1E+21, 1E-07), so the digits are found here exactly, with
// integer arithmetic.
using System;
using System.Globalization;
using System.Numerics;
using System.Text;

namespace Zembra.Samples
{
    public static class ShortestNumber
    {
        public static string Format(double value)
        {
            long bits = BitConverter.DoubleToInt64Bits(value);
            return Format(bits < 0, (int)((bits >> 52) & 0x7FF), (ulong)bits & ((1UL << 52) - 1), 52, 1023, 1L << 53);
        }

        public static unsafe string Format(float value)
        {
            int bits = *(int*)&value;
            return Format(bits < 0, (bits >> 23) & 0xFF, (ulong)(bits & ((1 << 23) - 1)), 23, 127, 1L << 24);
        }

        // The value is (-1)^negative * m * 2^e, with m and e from the IEEE fields.
        // exactIntegers is the bound below which every integer is representable.
        private static string Format(bool negative, int biasedExponent, ulong fraction, int fractionBits, int bias,
                                     long exactIntegers)
        {
            if (biasedExponent == (1 << (fractionBits == 52 ? 11 : 8)) - 1)
            {
                throw new ArgumentException("NaN and the infinities have no decimal form");
            }
            bool subnormal = biasedExponent == 0;
            ulong m = subnormal ? fraction : fraction | (1UL << fractionBits);
            int e = (subnormal ? 1 : biasedExponent) - bias - fractionBits;
            var text = new StringBuilder(24);
            if (negative) text.Append('-');
            if (m == 0)
            {
                return text.Append('0').ToString();
            }

            ulong digits;
            int exponent;
            if (e >= 0 ? e < 64 && m < (ulong)exactIntegers >> e : -e < 64 && (m & ((1UL << -e) - 1)) == 0)
            {
                // A whole number below the bound: every neighbour is a whole
                // number too, so its own digits without trailing zeros are the
                // shortest that read back.
                digits = e >= 0 ? m << e : m >> -e;
                exponent = 0;
                while (digits % 10 == 0)
                {
                    digits /= 10;
                    exponent++;
                }
            }
            else
            {
                Shortest(m, e, subnormal || fraction != 0 || biasedExponent == 1, out digits, out exponent);
            }
            Layout(text, digits, exponent, m, e);
            return text.ToString();
        }

        // The shortest digits n and exponent q with n * 10^q inside the interval
        // of values that round to m * 2^e (bounds included when m is even, as
        // round-half-even reading includes them), closest to the value among
        // those. With evenGaps false, m is the smallest mantissa of its binade
        // and the gap below is half the gap above.
        private static void Shortest(ulong m, int e, bool evenGaps, out ulong digits, out int exponent)
        {
            // The value and the bounds of its interval are (4m, 4m + 2, 4m - 2 or
            // 4m - 1) * 2^(e - 2); v, hi and lo hold those numbers times scale,
            // as integers.
            var v = new BigInteger(m) * 4;
            BigInteger hi = v + 2;
            BigInteger lo = v - (evenGaps ? 2 : 1);
            BigInteger scale = BigInteger.One;
            if (e - 2 >= 0)
            {
                v <<= e - 2;
                hi <<= e - 2;
                lo <<= e - 2;
            }
            else
            {
                scale <<= 2 - e;
            }
            bool inclusive = (m & 1) == 0;

            // A q with 10^q well below the interval's width (which exceeds the
            // value times 10^-16.1) has a candidate, one with 10^q above the
            // value has none, and having one is monotonic in q: search between.
            double log10Value = Math.Log10(m) + e * Math.Log10(2);
            int found = (int)Math.Floor(log10Value - 16.5) - 2;
            int missing = (int)Math.Floor(log10Value) + 2;
            BigInteger lowest, highest;
            Candidates(lo, hi, scale, found, inclusive, out lowest, out highest);
            while (missing - found > 1)
            {
                int middle = found + (missing - found) / 2;
                BigInteger l, h;
                Candidates(lo, hi, scale, middle, inclusive, out l, out h);
                if (l <= h)
                {
                    found = middle;
                    lowest = l;
                    highest = h;
                }
                else
                {
                    missing = middle;
                }
            }

            // The candidate nearest the value, ties to even.
            BigInteger numerator, denominator;
            Scaled(v, scale, found, out numerator, out denominator);
            BigInteger remainder;
            BigInteger nearest = BigInteger.DivRem(numerator, denominator, out remainder);
            int half = (remainder * 2).CompareTo(denominator);
            if (half > 0 || (half == 0 && !nearest.IsEven)) nearest += 1;
            if (nearest < lowest) nearest = lowest;
            if (nearest > highest) nearest = highest;
            digits = (ulong)nearest;
            exponent = found;
        }

        // The range [lowest, highest] of integers n with n * 10^q inside the
        // interval (lo / scale, hi / scale); empty when lowest > highest.
        private static void Candidates(BigInteger lo, BigInteger hi, BigInteger scale, int q, bool inclusive,
                                       out BigInteger lowest, out BigInteger highest)
        {
            BigInteger numerator, denominator, remainder;
            Scaled(lo, scale, q, out numerator, out denominator);
            lowest = BigInteger.DivRem(numerator, denominator, out remainder);
            if (!remainder.IsZero || !inclusive) lowest += 1;
            Scaled(hi, scale, q, out numerator, out denominator);
            highest = BigInteger.DivRem(numerator, denominator, out remainder);
            if (remainder.IsZero && !inclusive) highest -= 1;
        }

        // x / scale / 10^q as a fraction of integers.
        private static void Scaled(BigInteger x, BigInteger scale, int q, out BigInteger numerator,
                                   out BigInteger denominator)
        {
            if (q >= 0)
            {
                numerator = x;
                denominator = scale * BigInteger.Pow(10, q);
            }
            else
            {
                numerator = x * BigInteger.Pow(10, -q);
                denominator = scale;
            }
        }

        // digits * 10^exponent in the shorter of fixed and scientific notation.
        private static void Layout(StringBuilder text, ulong digits, int exponent, ulong m, int e)
        {
            string d = digits.ToString(CultureInfo.InvariantCulture);
            int length = d.Length;
            // Fixed is no longer than scientific for exponents in these bounds
            // (scientific drops the point for a single digit).
            int lower = -(length + 3);
            int upper = 5;
            if (length == 1)
            {
                lower++;
                upper--;
            }
            if (exponent >= lower && exponent <= upper)
            {
                if (exponent >= 0)
                {
                    // A whole number: printed exactly, as printf("%.0f") would,
                    // which may show more digits than the shortest form has.
                    BigInteger whole = e >= 0 ? new BigInteger(m) << e : new BigInteger(m) >> -e;
                    text.Append(whole.ToString(CultureInfo.InvariantCulture));
                }
                else if (length <= -exponent)
                {
                    text.Append("0.").Append('0', -exponent - length).Append(d);
                }
                else
                {
                    text.Append(d, 0, length + exponent).Append('.').Append(d, length + exponent, -exponent);
                }
                return;
            }
            text.Append(d[0]);
            if (length > 1) text.Append('.').Append(d, 1, length - 1);
            int scientific = exponent + length - 1;
            text.Append(scientific < 0 ? "e-" : "e+");
            int magnitude = Math.Abs(scientific);
            if (magnitude < 10) text.Append('0');
            text.Append(magnitude.ToString(CultureInfo.InvariantCulture));
        }
    }
}

// The sample's number formatting against std::to_chars itself: the table
// comes from a C++ program (number_table.cpp) that prints doubles and floats
// by their bits with the text to_chars gives them, around every place where
// the digits or the notation change and at random.
using System;
using System.Globalization;
using System.Text;
using Zembra.Samples;

namespace Zembra.Tests
{
    internal static class NumberChecks
    {
        public static void Run(Options options)
        {
            string[] lines = Encoding.ASCII.GetString(Options.Run(options.NumberTable, ""))
                                 .Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
            CompareAll(lines, 'd', "doubles");
            CompareAll(lines, 'f', "floats");
        }

        private static void CompareAll(string[] lines, char type, string what)
        {
            int count = 0;
            TestRunner.Check(what + " print as std::to_chars prints them (shortest round trip, same notation)", () =>
            {
                var wrong = new StringBuilder();
                int mismatches = 0;
                foreach (string line in lines)
                {
                    if (line[0] != type) continue;
                    string[] f = line.Split(' ');
                    ulong bits = ulong.Parse(f[1], NumberStyles.HexNumber, CultureInfo.InvariantCulture);
                    string text = type == 'd'
                                      ? ShortestNumber.Format(BitConverter.Int64BitsToDouble((long)bits))
                                      : ShortestNumber.Format(FloatFromBits((uint)bits));
                    count++;
                    if (text != f[2] && ++mismatches <= 10)
                    {
                        wrong.Append("\n").Append(f[1]).Append(": C++ ").Append(f[2]).Append(", C# ").Append(text);
                    }
                }
                Expect.True(count > 40000, "only " + count + " " + what + " in the table");
                Expect.True(mismatches == 0, mismatches + " of " + count + " differ" + wrong);
            });
        }

        private static unsafe float FloatFromBits(uint bits)
        {
            return *(float*)&bits;
        }
    }
}

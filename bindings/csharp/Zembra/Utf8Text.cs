// Bytes to text by the one rule every output and binding of the project
// follows: valid UTF-8 as it is, and each maximal ill-formed subsequence as
// one U+FFFD (the Unicode standard's recommended practice, which browsers,
// Node.js, .NET Core and Rust's lossy conversion follow). Mono's decoder
// counts some sequences differently (an encoded surrogate, a code point
// above U+10FFFF, an overlong lead), so the bindings decode by themselves.
using System.Text;

namespace Zembra
{
    internal static class Utf8Text
    {
        public static string Decode(byte[] bytes, int start, int count)
        {
            int end = start + count;
            var text = new StringBuilder(count);
            int i = start;
            while (i < end)
            {
                byte lead = bytes[i];
                if (lead < 0x80)
                {
                    text.Append((char)lead);
                    i++;
                    continue;
                }
                int needed;
                int codePoint;
                // The range the first continuation byte must fall in: it rules
                // out overlong forms, surrogates and code points past U+10FFFF.
                byte lower = 0x80;
                byte upper = 0xBF;
                if (lead >= 0xC2 && lead <= 0xDF)
                {
                    needed = 1;
                    codePoint = lead & 0x1F;
                }
                else if (lead >= 0xE0 && lead <= 0xEF)
                {
                    needed = 2;
                    codePoint = lead & 0x0F;
                    if (lead == 0xE0) lower = 0xA0;
                    if (lead == 0xED) upper = 0x9F;
                }
                else if (lead >= 0xF0 && lead <= 0xF4)
                {
                    needed = 3;
                    codePoint = lead & 0x07;
                    if (lead == 0xF0) lower = 0x90;
                    if (lead == 0xF4) upper = 0x8F;
                }
                else
                {
                    text.Append('\uFFFD');
                    i++;
                    continue;
                }
                int next = i + 1;
                bool complete = true;
                for (int k = 0; k < needed; k++, next++)
                {
                    if (next >= end || bytes[next] < lower || bytes[next] > upper)
                    {
                        complete = false;
                        break;
                    }
                    codePoint = (codePoint << 6) | (bytes[next] & 0x3F);
                    lower = 0x80;
                    upper = 0xBF;
                }
                // Either way the sequence read so far is used up; a byte that
                // broke it starts the next one.
                i = next;
                if (!complete) text.Append('\uFFFD');
                else if (codePoint < 0x10000) text.Append((char)codePoint);
                else text.Append(char.ConvertFromUtf32(codePoint));
            }
            return text.ToString();
        }
    }
}

// Text from files and paths made safe to print on a terminal: control
// characters would move the cursor, retitle the window or split a line, so
// each comes out as an escape (\n, \t, \x1b, \u0085) that shows what it was.
using System.Text;

namespace Zembra.Samples
{
    internal static class Printable
    {
        public static string Escape(string text)
        {
            if (text == null) return "";
            StringBuilder escaped = null;
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                string replacement = Replacement(c);
                if (replacement == null)
                {
                    escaped?.Append(c);
                    continue;
                }
                if (escaped == null) escaped = new StringBuilder(text, 0, i, text.Length + 16);
                escaped.Append(replacement);
            }
            return escaped == null ? text : escaped.ToString();
        }

        private static string Replacement(char c)
        {
            switch (c)
            {
                case '\n': return "\\n";
                case '\r': return "\\r";
                case '\t': return "\\t";
            }
            if (c < 0x20 || c == 0x7F) return "\\x" + ((int)c).ToString("x2");
            if (c >= 0x80 && c <= 0x9F) return "\\u" + ((int)c).ToString("x4");
            return null;
        }
    }
}

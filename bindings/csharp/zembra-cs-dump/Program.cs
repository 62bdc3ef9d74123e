// zembra-cs-dump: parse one beatmap file through the C# bindings and print
// the whole result as JSON, byte for byte as zembra-dump prints it (the host
// helper writes it: the JSON form has one definition).
//
// Exit status: 0 done, 1 a failed input or output (with a message on
// stderr, quietly for a reader that went away), 2 a usage error.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using Zembra;

namespace Zembra.Samples
{
    public static class Program
    {
        private const string UsageText =
            "usage: zembra-cs-dump [--sections LIST] [--max-input BYTES] [--library PATH] [--host PATH] FILE\n" +
            "  FILE               beatmap file to parse (a regular file, a pipe or a\n" +
            "                     device), or - for standard input\n" +
            "  --sections LIST    comma-separated sections to parse, or all (default: all):\n" +
            "                     {0}\n" +
            "  --max-input BYTES  the largest input read, k or m suffix allowed (default\n" +
            "                     256m); a larger one fails before it fills the memory\n" +
            "  --library PATH     engine library to load (default: the host helper's choice)\n" +
            "  --host PATH        host helper library (default: the one beside this program)\n" +
            "  --which            print the engine library that served and its variant\n" +
            "                     (avx2 or baseline), instead of JSON\n";

        // As zembra-draw: a parse takes about 3.5 times its input in memory.
        private const long DefaultMaxInput = 256L << 20;

        private sealed class Options
        {
            public string File;
            public string Library;
            public string Host;
            public string SectionNames;
            public long MaxInput = DefaultMaxInput;
            public bool Which;
            public bool Help;
        }

        public static int Main(string[] args)
        {
            var options = new Options();
            int status = ReadOptions(args, options);
            if (status >= 0) return status;
            if (options.Help)
            {
                try
                {
                    byte[] usage = Encoding.UTF8.GetBytes(Usage(options));
                    StandardOutput.Write(usage, usage.Length);
                    return 0;
                }
                catch (OutputFailedException e)
                {
                    return e.BrokenPipe ? 1 : Fail(e.Message, 1);
                }
            }

            string source = options.File == "-" ? "standard input" : options.File;
            try
            {
                using (var parser = new BeatmapParser(options.Library, options.Host))
                {
                    if (options.Which)
                    {
                        string line = Printable.Escape(parser.EngineLibraryPath) + " (" +
                                      parser.EngineVariant.ToString().ToLowerInvariant() + ")\n";
                        byte[] text = Encoding.UTF8.GetBytes(line);
                        StandardOutput.Write(text, text.Length);
                        return 0;
                    }
                    Sections sections = Sections.All;
                    if (options.SectionNames != null && !parser.TryParseSections(options.SectionNames, out sections))
                    {
                        return Fail("unknown section name in '" + options.SectionNames + "'", 2);
                    }
                    byte[] input = ReadInput(options, source);
                    using (ParsedBeatmap map = parser.Parse(input, sections))
                    {
                        byte[] json = map.JsonBytes();
                        StandardOutput.Write(json, json.Length);
                    }
                }
                return 0;
            }
            catch (OutputFailedException e)
            {
                // A reader that went away wants no more: end as zembra-dump does.
                return e.BrokenPipe ? 1 : Fail(e.Message, 1);
            }
            catch (InputFailedException e)
            {
                return Fail(e.Message, 1);
            }
            catch (Exception e) when (e is DllNotFoundException || e is PlatformNotSupportedException)
            {
                return Fail(e.Message, 1);
            }
            catch (OutOfMemoryException)
            {
                return Fail(source + ": out of memory", 1);
            }
            catch (Exception e)
            {
                // Anything else is still a failure of this input, never a crash.
                return Fail(source + ": " + e.GetType().Name + ": " + e.Message, 1);
            }
        }

        // Returns -1 to go on, else the exit status.
        private static int ReadOptions(string[] args, Options options)
        {
            for (int i = 0; i < args.Length; i++)
            {
                string arg = args[i];
                bool hasValue = i + 1 < args.Length;
                if ((arg == "--sections" || arg == "--library" || arg == "--host") && hasValue)
                {
                    string value = args[++i];
                    if (arg == "--sections") options.SectionNames = value;
                    else if (arg == "--library") options.Library = value;
                    else options.Host = value;
                }
                else if (arg == "--max-input" && hasValue)
                {
                    if (!TryParseSize(args[++i], out options.MaxInput) || options.MaxInput == 0)
                    {
                        return Fail("bad size for --max-input: '" + args[i] + "'", 2);
                    }
                }
                else if (arg == "--which")
                {
                    options.Which = true;
                }
                else if (arg == "--help" || arg == "-h")
                {
                    options.Help = true;
                }
                else if (arg.StartsWith("-", StringComparison.Ordinal) && arg != "-")
                {
                    return UsageError(options, "unknown or incomplete option '" + arg + "'");
                }
                else if (options.File == null)
                {
                    options.File = arg;
                }
                else
                {
                    return UsageError(options, "only one FILE may be given");
                }
            }
            if (options.File == null && !options.Which && !options.Help) return UsageError(options, "no FILE given");
            if (options.SectionNames == "") return UsageError(options, "--sections needs at least one name");
            return -1;
        }

        private static byte[] ReadInput(Options options, string source)
        {
            try
            {
                return InputFile.ReadAll(options.File, options.MaxInput);
            }
            catch (InputTooLargeException)
            {
                throw new InputFailedException(source + ": larger than --max-input " + options.MaxInput + " bytes");
            }
            catch (Exception e) when (e is FileNotFoundException || e is DirectoryNotFoundException)
            {
                throw new InputFailedException(source + ": no such file or directory");
            }
            catch (UnauthorizedAccessException)
            {
                throw new InputFailedException(source + ": permission denied");
            }
            catch (IOException e)
            {
                throw new InputFailedException(e.Message.Contains(options.File) ? e.Message : source + ": " + e.Message);
            }
        }

        private sealed class InputFailedException : Exception
        {
            public InputFailedException(string message) : base(message)
            {
            }
        }

        // A plain decimal number with an optional k or m suffix (powers of
        // 1024), as the C++ tools take sizes.
        private static bool TryParseSize(string text, out long size)
        {
            size = 0;
            long scale = 1;
            if (text.EndsWith("k", StringComparison.OrdinalIgnoreCase)) scale = 1024;
            else if (text.EndsWith("m", StringComparison.OrdinalIgnoreCase)) scale = 1024 * 1024;
            string digits = scale == 1 ? text : text.Substring(0, text.Length - 1);
            if (digits.Length == 0 || digits.Length > 18) return false;
            long value = 0;
            foreach (char c in digits)
            {
                if (c < '0' || c > '9') return false;
                value = value * 10 + (c - '0');
            }
            if (value > long.MaxValue / scale) return false;
            size = value * scale;
            return true;
        }

        private static int UsageError(Options options, string message)
        {
            Console.Error.Write(Usage(options));
            return Fail(message, 2);
        }

        // The section names come from the host helper, the one place that
        // defines them; without a loadable helper the usage says so.
        private static string Usage(Options options)
        {
            string names;
            try
            {
                using (var parser = new BeatmapParser(options.Library, options.Host))
                {
                    names = Wrap(parser.SectionNames, 21, 80);
                }
            }
            catch (Exception e) when (e is DllNotFoundException || e is PlatformNotSupportedException)
            {
                names = "the names of the host helper (not loadable here)";
            }
            return UsageText.Replace("{0}", names);
        }

        // The names joined with ", ", in lines of at most `width` columns
        // that continue at column `indent`.
        private static string Wrap(IReadOnlyList<string> names, int indent, int width)
        {
            var text = new StringBuilder();
            int column = indent;
            for (int i = 0; i < names.Count; i++)
            {
                string item = names[i] + (i + 1 < names.Count ? "," : "");
                if (i > 0 && column + 1 + item.Length > width)
                {
                    text.Append('\n').Append(' ', indent);
                    column = indent;
                }
                else if (i > 0)
                {
                    text.Append(' ');
                    column++;
                }
                text.Append(item);
                column += item.Length;
            }
            return text.ToString();
        }

        private static int Fail(string message, int status)
        {
            Console.Error.WriteLine("zembra-cs-dump: " + Printable.Escape(message));
            return status;
        }
    }
}

// zembra-cs-dump: parse one beatmap file through the C# bindings and print
// the whole result as JSON, byte for byte as zembra-dump prints it.
using System;
using System.IO;
using Zembra;

namespace Zembra.Samples
{
    public static class Program
    {
        private const string Usage =
            "usage: zembra-cs-dump [--sections LIST] [--library PATH] [--host PATH] FILE\n" +
            "  FILE             beatmap file to parse, or - for standard input\n" +
            "  --sections LIST  comma-separated sections to parse: General, Editor, Metadata,\n" +
            "                   Difficulty, Events, TimingPoints, Colours, HitObjects,\n" +
            "                   Unknown, or all (default: all)\n" +
            "  --library PATH   engine library to load (default: the host helper's choice)\n" +
            "  --host PATH      host helper library (default: the one beside this program)\n" +
            "  --which          print the engine library that served and its variant\n" +
            "                   (avx2 or baseline), instead of JSON\n";

        public static int Main(string[] args)
        {
            string file = null;
            string library = null;
            string host = null;
            string sectionNames = null;
            bool which = false;
            for (int i = 0; i < args.Length; i++)
            {
                string arg = args[i];
                if ((arg == "--sections" || arg == "--library" || arg == "--host") && i + 1 < args.Length)
                {
                    string value = args[++i];
                    if (arg == "--sections") sectionNames = value;
                    else if (arg == "--library") library = value;
                    else host = value;
                }
                else if (arg == "--which")
                {
                    which = true;
                }
                else if (arg == "--help" || arg == "-h")
                {
                    Console.Out.Write(Usage);
                    return 0;
                }
                else if (arg.StartsWith("-", StringComparison.Ordinal) && arg != "-")
                {
                    Console.Error.Write(Usage);
                    return Fail("unknown or incomplete option '" + arg + "'", 2);
                }
                else if (file == null)
                {
                    file = arg;
                }
                else
                {
                    return Fail("only one FILE may be given", 2);
                }
            }
            if (file == null && !which)
            {
                Console.Error.Write(Usage);
                return Fail("no FILE given", 2);
            }

            try
            {
                using (var parser = new BeatmapParser(library, host))
                {
                    if (which)
                    {
                        Console.Out.WriteLine(parser.EngineLibraryPath + " (" +
                                              parser.EngineVariant.ToString().ToLowerInvariant() + ")");
                        return 0;
                    }
                    Sections sections = Sections.All;
                    if (sectionNames != null && !parser.TryParseSections(sectionNames, out sections))
                    {
                        return Fail("unknown section name in '" + sectionNames + "'", 2);
                    }
                    byte[] input = file == "-" ? ReadAll(Console.OpenStandardInput()) : File.ReadAllBytes(file);
                    using (ParsedBeatmap map = parser.Parse(input, sections))
                    using (Stream stdout = Console.OpenStandardOutput())
                    {
                        BeatmapJson.Write(stdout, map);
                    }
                }
                return 0;
            }
            catch (Exception e) when (e is IOException || e is UnauthorizedAccessException ||
                                      e is DllNotFoundException || e is PlatformNotSupportedException)
            {
                return Fail(e.Message, 1);
            }
        }

        private static byte[] ReadAll(Stream stream)
        {
            using (var copy = new MemoryStream())
            {
                stream.CopyTo(copy);
                return copy.ToArray();
            }
        }

        private static int Fail(string message, int status)
        {
            Console.Error.WriteLine("zembra-cs-dump: " + message);
            return status;
        }
    }
}

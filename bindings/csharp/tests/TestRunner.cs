// The C# tests: a console program with its own small check harness (no test
// framework is available offline). Each group is chosen on the command line;
// every check prints one line, and a summary line ends the run.
//
//   mono zembra-cs-tests.exe GROUP... [--build DIR] [--source DIR]
//        [--layout-table PROGRAM] [--constant-table PROGRAM]
//        [--avx2-library PATH] [--baseline-library PATH]
//
// Groups: layout, constants, parser, threads, no-avx2. The engine
// libraries' paths come from the build, which names the files.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;

namespace Zembra.Tests
{
    internal sealed class CheckFailed : Exception
    {
        public CheckFailed(string message) : base(message)
        {
        }
    }

    internal static class Expect
    {
        public static void True(bool condition, string what)
        {
            if (!condition) throw new CheckFailed(what);
        }

        public static void Equal<T>(T expected, T actual, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
            {
                throw new CheckFailed(what + ": expected " + expected + ", got " + actual);
            }
        }

        /// <summary>The exception <paramref name="body"/> throws, which must be a <typeparamref name="T"/>.</summary>
        public static T Throws<T>(Action body, string what) where T : Exception
        {
            try
            {
                body();
            }
            catch (T e)
            {
                return e;
            }
            catch (Exception e)
            {
                throw new CheckFailed(what + ": expected " + typeof(T).Name + ", got " + e.GetType().Name + ": " + e.Message);
            }
            throw new CheckFailed(what + ": expected " + typeof(T).Name + ", nothing was thrown");
        }
    }

    internal sealed class Options
    {
        public string BuildDir;
        public string SourceDir;
        public string LayoutTable;
        public string ConstantTable;
        public string EngineLibrary;
        public string BaselineLibrary;

        public string HostLibrary => Path.Combine(BuildDir, Zembra.HostLibrary.FileName);
        public string Example => Path.Combine(SourceDir, "examples", "example_map.txt");

        /// <summary>The standard output of <paramref name="program"/>, which must succeed.</summary>
        public static byte[] Run(string program, string arguments)
        {
            var start = new ProcessStartInfo(program, arguments)
            {
                UseShellExecute = false,
                RedirectStandardOutput = true,
            };
            using (Process process = Process.Start(start))
            using (var output = new MemoryStream())
            {
                process.StandardOutput.BaseStream.CopyTo(output);
                process.WaitForExit();
                if (process.ExitCode != 0) throw new CheckFailed(program + " " + arguments + " failed");
                return output.ToArray();
            }
        }

        /// <summary>Generated map number <paramref name="index"/> of a corpus, from the build's generator.</summary>
        public byte[] GeneratedMap(int seed, int index, string size)
        {
            return Run(Path.Combine(BuildDir, "zembra-corpus"),
                       "--stdout --seed " + seed + " --index " + index + " --size " + size);
        }
    }

    internal static class TestRunner
    {
        private static int passed;
        private static int failed;

        /// <summary>Runs one check: it passes unless it throws.</summary>
        public static void Check(string name, Action body)
        {
            try
            {
                body();
                passed++;
                Console.WriteLine("PASS  " + name);
            }
            catch (Exception e)
            {
                failed++;
                string message = e is CheckFailed ? e.Message : e.GetType().Name + ": " + e.Message + "\n" + e.StackTrace;
                Console.WriteLine("FAIL  " + name + "\n      " + message.Replace("\n", "\n      "));
            }
        }

        public static int Main(string[] args)
        {
            var options = new Options();
            var groups = new List<string>();
            for (int i = 0; i < args.Length; i++)
            {
                string value = i + 1 < args.Length ? args[i + 1] : null;
                switch (args[i])
                {
                    case "--build": options.BuildDir = value; i++; break;
                    case "--source": options.SourceDir = value; i++; break;
                    case "--layout-table": options.LayoutTable = value; i++; break;
                    case "--constant-table": options.ConstantTable = value; i++; break;
                    case "--avx2-library": options.EngineLibrary = value; i++; break;
                    case "--baseline-library": options.BaselineLibrary = value; i++; break;
                    default: groups.Add(args[i]); break;
                }
            }
            if (groups.Count == 0)
            {
                Console.Error.WriteLine("usage: zembra-cs-tests GROUP... (layout, constants, parser, threads, no-avx2)");
                return 2;
            }
            foreach (string group in groups)
            {
                switch (group)
                {
                    case "layout": LayoutChecks.Run(options); break;
                    case "constants": LayoutChecks.RunConstants(options); break;
                    case "parser": ParserChecks.Run(options); break;
                    case "threads": ParserChecks.RunThreads(options); break;
                    case "no-avx2": ParserChecks.RunWithoutAvx2(options); break;
                    default:
                        Console.Error.WriteLine("unknown group " + group);
                        return 2;
                }
            }
            Console.WriteLine("csharp checks: " + passed + " passed, " + failed + " failed");
            return failed == 0 ? 0 : 1;
        }
    }
}

// The safe layer: what a parse hands back, the engine's export called
// without the helper, the errors a host can make, and many threads at once.
// Whole results are compared as the sample's JSON, which the dump check holds
// byte for byte against zembra-dump.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;

namespace Zembra.Tests
{
    internal static class ParserChecks
    {
        // A small map whose text members hold multi-byte UTF-8, a byte that is
        // not UTF-8 (0xFF) and an empty value.
        private static readonly byte[] TextMap = Encoding.UTF8.GetBytes(
            "[Metadata]\nTitle:plain\nTitleUnicode:caf\u00e9 \u266a\nArtist:bad \u0001 byte\n" +
            "Version:\n\n[HitObjects]\n64,96,1000,2,0,B|100:120|150:80,1,90\n256,192,2000,1,0,0:0:0:0:\n")
            .Select(b => b == 1 ? (byte)0xFF : b).ToArray();

        public static void Run(Options options)
        {
            using (var parser = new BeatmapParser(null, options.HostLibrary))
            {
                byte[] example = File.ReadAllBytes(options.Example);

                TestRunner.Check("the helper's default engine library serves, beside the helper", () =>
                {
                    Expect.Equal(options.HostLibrary, parser.HostLibraryPath, "host helper");
                    Expect.Equal(options.EngineLibrary, parser.EngineLibraryPath, "the AVX2 library on this machine");
                    Expect.Equal(EngineVariant.Avx2, parser.EngineVariant, "variant");
                    using (var chosen = new BeatmapParser(options.BaselineLibrary, options.HostLibrary))
                    {
                        Expect.Equal(options.BaselineLibrary, chosen.EngineLibraryPath, "a given engine library");
                        Expect.Equal(EngineVariant.Baseline, chosen.EngineVariant, "its variant");
                        Expect.Equal(Json(parser.Parse(example)), Json(chosen.Parse(example)), "the same result");
                    }
                });

                TestRunner.Check("text members decode as UTF-8; a null view is null; bad bytes become U+FFFD", () =>
                {
                    using (ParsedBeatmap map = parser.Parse(TextMap))
                    {
                        Expect.Equal("plain", map.Title, "Title");
                        Expect.Equal("caf\u00e9 \u266a", map.TitleUnicode, "TitleUnicode");
                        Expect.Equal("bad \ufffd byte", map.Artist, "Artist");
                        Expect.Equal(0xFF, map.Bytes(map.Record.Artist)[4], "the raw byte stays in Bytes");
                        Expect.Equal("", map.Version, "an empty value");
                        Expect.Equal(null, map.Source, "a member the file does not set");
                    }
                });

                TestRunner.Check("text that is not UTF-8: one U+FFFD per maximal ill-formed subsequence", () =>
                {
                    // Bytes, then the code points the standard's rule gives them
                    // (what browsers and Node.js decode them to).
                    var cases = new[]
                    {
                        Tuple.Create("80", "FFFD"),
                        Tuple.Create("FF", "FFFD"),
                        Tuple.Create("C0 AF", "FFFD FFFD"),
                        Tuple.Create("ED A0 80", "FFFD FFFD FFFD"),
                        Tuple.Create("F4 90 80 80", "FFFD FFFD FFFD FFFD"),
                        Tuple.Create("F0 80 80", "FFFD FFFD FFFD"),
                        Tuple.Create("E2 82", "FFFD"),
                        Tuple.Create("F0 9F 8E", "FFFD"),
                        Tuple.Create("E2 82 41", "FFFD 41"),
                        Tuple.Create("C3 A9 E2 82 AC F0 9F 8E B5", "E9 20AC 1F3B5"),
                        Tuple.Create("EF BB BF 41", "FEFF 41"),
                    };
                    foreach (var c in cases)
                    {
                        byte[] value = c.Item1.Split(' ').Select(h => Convert.ToByte(h, 16)).ToArray();
                        byte[] input = Encoding.ASCII.GetBytes("[Metadata]\nTitle:").Concat(value).Concat(new[] { (byte)'\n' }).ToArray();
                        using (ParsedBeatmap map = parser.Parse(input))
                        {
                            string title = map.Title;
                            var codePoints = new List<string>();
                            for (int i = 0; i < title.Length; i += char.IsSurrogatePair(title, i) ? 2 : 1)
                            {
                                codePoints.Add(char.ConvertToUtf32(title, i).ToString("X"));
                            }
                            Expect.Equal(c.Item2, string.Join(" ", codePoints), c.Item1);
                        }
                    }
                });

                TestRunner.Check("arrays are trimmed to the counts; slider points and segments are the slider's", () =>
                {
                    using (ParsedBeatmap map = parser.Parse(TextMap))
                    {
                        Beatmap record = map.Record;
                        Expect.Equal(2, map.HitObjects.Length, "hit objects");
                        Expect.Equal(record.HitObjects.Count, (ulong)map.HitObjects.Length, "count in the record");
                        Expect.True(map.Capacities.HitObjects >= 2, "capacity");
                        Expect.Equal(IntPtr.Zero, record.HitObjects.Items, "no dangling array pointer in the record");
                        Expect.Equal(1, map.Sliders.Length, "sliders");
                        Expect.Equal((byte)'B', map.Sliders[0].CurveType, "curve letter");
                        Expect.Equal(0, map.HitObjects[0].SliderIndex, "the slider's object");
                        Expect.Equal(-1, map.HitObjects[1].SliderIndex, "a circle");
                        float[] xs = map.SliderPoints(0).ToArray().Select(p => p.X).ToArray();
                        Expect.Equal("100,150", string.Join(",", xs), "slider control points");
                        Expect.Equal(map.Sliders[0].SegmentCount, (uint)map.SliderSegments(0).Length, "slider segments");
                        Expect.Equal("0:0:0:0:", map.Text(map.HitObjects[1].HitSample), "hit sample text");
                    }
                });

                TestRunner.Check("only the sections asked for are read, and only their arrays get room", () =>
                {
                    using (ParsedBeatmap map = parser.Parse(example, Sections.Metadata))
                    {
                        Expect.True(map.Title != null, "Title read");
                        Expect.Equal(0, map.HitObjects.Length, "hit objects");
                        Expect.Equal(0UL, map.Capacities.HitObjects, "hit-object capacity");
                        Expect.Equal(null, map.AudioFilename, "General not read");
                    }
                });

                TestRunner.Check("the input stays pinned while the result lives: raw views read the right bytes", () =>
                {
                    ParsedBeatmap map = parser.Parse((byte[])TextMap.Clone());
                    // Allocate and collect so that an unpinned array would move.
                    for (int i = 0; i < 5; i++)
                    {
                        GC.KeepAlive(Enumerable.Range(0, 20000).Select(n => new byte[n % 64 + 1]).ToList());
                        GC.Collect();
                    }
                    StrView title = map.Record.Title;
                    Expect.Equal("plain", RawText(title), "text read through the view's pointer");
                    map.Dispose();
                });

                TestRunner.Check("results outlive the parser; a parse of data the engine rejects does not throw", () =>
                {
                    ParsedBeatmap kept;
                    using (var other = new BeatmapParser(null, options.HostLibrary))
                    {
                        kept = other.Parse(example);
                    }
                    using (kept)
                    {
                        Expect.Equal(Json(parser.Parse(example)), Json(kept), "result after its parser was disposed");
                    }
                    var noise = new byte[4096];
                    new Random(7).NextBytes(noise);
                    using (ParsedBeatmap map = parser.Parse(noise))
                    {
                        Expect.Equal(0, map.HitObjects.Length, "hit objects from noise");
                    }
                    using (ParsedBeatmap map = parser.Parse(new byte[0]))
                    {
                        Expect.Equal(null, map.Title, "empty input");
                    }
                });

                TestRunner.Check("HeaderFound tells a beatmap from other bytes, as the helper's rule does, and the JSON agrees", () =>
                {
                    var noise = new byte[4096];
                    new Random(11).NextBytes(noise);
                    byte[] lateHeader = Encoding.ASCII.GetBytes("[General]\n" + Encoding.ASCII.GetString(example));
                    var cases = new[]
                    {
                        Tuple.Create("the example", example, true),
                        Tuple.Create("random bytes", noise, false),
                        Tuple.Create("an empty input", new byte[0], false),
                        Tuple.Create("sections without the header line", TextMap, false),
                        Tuple.Create("the header line only after a section", lateHeader, false),
                    };
                    foreach (var c in cases)
                    {
                        ParsedBeatmap map = parser.Parse(c.Item2);
                        string line = map.ToJson(true);
                        Expect.True(line.StartsWith("{\"format_header\":" + (c.Item3 ? "true," : "false,"), StringComparison.Ordinal),
                                    c.Item1 + ": the one-line JSON says the same: " + line.Substring(0, Math.Min(line.Length, 40)));
                        Expect.Equal(line.Length - 1, line.IndexOf('\n'), c.Item1 + ": one line, ending in a newline");
                        map.Dispose();
                        Expect.Equal(c.Item3, map.HeaderFound, c.Item1 + " (read after Dispose)");
                    }
                });

                TestRunner.Check("the export called through a delegate, without the helper, gives the same result", () =>
                {
                    CompareWithExport(parser, example);
                });

                TestRunner.Check("the Sections flags are the helper's section names and bits", () =>
                {
                    IReadOnlyList<string> names = parser.SectionNames;
                    Expect.True(names.Contains("HitObjects") && names.Contains("Unknown"), "names: " + string.Join(",", names));
                    Sections all = Sections.None;
                    foreach (Sections flag in Enum.GetValues(typeof(Sections)))
                    {
                        if (flag == Sections.None || flag == Sections.All) continue;
                        Expect.Equal(flag.ToString(), parser.SectionName(flag), "the helper's name of bit " + (uint)flag);
                        all |= flag;
                    }
                    Expect.Equal(names.Count, Enum.GetValues(typeof(Sections)).Length - 2, "as many flags as names");
                    Expect.Equal(Sections.All, all, "All is every flag");
                    Sections parsed;
                    Expect.True(parser.TryParseSections(string.Join(",", names), out parsed) && parsed == Sections.All,
                                "every name together is all");
                    Expect.Equal(null, parser.SectionName(Sections.General | Sections.Editor), "two flags have no one name");
                });

                TestRunner.Check("section names read as the tools read them", () =>
                {
                    Sections s;
                    Expect.True(parser.TryParseSections("Metadata,HitObjects", out s), "two names");
                    Expect.Equal(Sections.Metadata | Sections.HitObjects, s, "two names");
                    Expect.True(parser.TryParseSections("all", out s) && s == Sections.All, "all");
                    Expect.True(!parser.TryParseSections("Metadata,hitobjects", out s), "names are case-sensitive");
                });

                CheckMisuse(options, parser, example);
            }
        }

        private static void CheckMisuse(Options options, BeatmapParser parser, byte[] example)
        {
            string missing = Path.Combine(options.BuildDir, "no-such-library.so");
            var cases = new Tuple<string, Type, Action>[]
            {
                Case<ArgumentNullException>("Parse(null)", () => parser.Parse(null)),
                Case<ArgumentNullException>("ParseFile(null)", () => parser.ParseFile(null)),
                Case<ArgumentNullException>("TryParseSections(null)", () => { Sections s; parser.TryParseSections(null, out s); }),
                Case<ArgumentOutOfRangeException>("bit 0 in the section mask", () => parser.Parse(example, (Sections)1)),
                Case<ArgumentOutOfRangeException>("bit 10 in the section mask", () => parser.Parse(example, (Sections)(1u << 10))),
                Case<FileNotFoundException>("ParseFile of a missing file",
                                            () => parser.ParseFile(Path.Combine(options.BuildDir, "no-such-map.txt"))),
                Case<DllNotFoundException>("a missing engine library", () => new BeatmapParser(missing, options.HostLibrary)),
                Case<DllNotFoundException>("a library that is not an engine",
                                           () => new BeatmapParser(options.HostLibrary, options.HostLibrary)),
                Case<DllNotFoundException>("a missing host helper", () => new BeatmapParser(null, missing)),
                Case<DllNotFoundException>("a library that is not the helper",
                                           () => new BeatmapParser(null, options.BaselineLibrary)),
                Case<InputTooLargeException>("ParseFile over its size limit",
                                             () => parser.ParseFile(options.Example, Sections.All, 100)),
                Case<ArgumentOutOfRangeException>("a negative size limit",
                                                  () => parser.ParseFile(options.Example, Sections.All, -1)),
                Case<ArgumentOutOfRangeException>("a view from another result", () =>
                {
                    using (ParsedBeatmap a = parser.Parse(example))
                    using (ParsedBeatmap b = parser.Parse((byte[])example.Clone()))
                    {
                        a.Text(b.Record.Title);
                    }
                }),
            };
            ParsedBeatmap disposed = parser.Parse(example);
            disposed.Dispose();
            var closed = new BeatmapParser(null, options.HostLibrary);
            closed.Dispose();
            cases = cases.Concat(new[]
            {
                Case<ObjectDisposedException>("a disposed result's spans", () => { var _ = disposed.HitObjects; }),
                Case<ObjectDisposedException>("a disposed result's text", () => { var _ = disposed.Title; }),
                Case<ObjectDisposedException>("a disposed result's record", () => { var _ = disposed.Record; }),
                Case<ObjectDisposedException>("a disposed result's slider points", () => disposed.SliderPoints(0)),
                Case<ObjectDisposedException>("Parse on a disposed parser", () => closed.Parse(example)),
                Case<ObjectDisposedException>("ParseFile on a disposed parser", () => closed.ParseFile(options.Example)),
            }).ToArray();

            TestRunner.Check("misuse throws (" + cases.Length + " cases)", () =>
            {
                var wrong = new StringBuilder();
                foreach (Tuple<string, Type, Action> c in cases)
                {
                    try
                    {
                        c.Item3();
                        wrong.Append("\n").Append(c.Item1).Append(": nothing thrown");
                    }
                    catch (Exception e)
                    {
                        if (e.GetType() != c.Item2)
                        {
                            wrong.Append("\n").Append(c.Item1).Append(": ").Append(e.GetType().Name).Append(": ").Append(e.Message);
                        }
                    }
                }
                Expect.True(wrong.Length == 0, "unexpected outcomes:" + wrong);
            });

            TestRunner.Check("ParseFile: a directory is named as one; a FIFO reads like a file", () =>
            {
                var e = Expect.Throws<IOException>(() => parser.ParseFile(options.BuildDir), "a directory");
                Expect.True(e.Message.EndsWith(": is a directory", StringComparison.Ordinal), "the message: " + e.Message);
                string fifo = Path.Combine(options.BuildDir, "csharp-test-fifo");
                File.Delete(fifo);
                Expect.Equal(0, mkfifo(fifo, 0x180), "mkfifo");
                try
                {
                    var writer = new Thread(() => File.WriteAllBytes(fifo, example));
                    writer.Start();
                    using (ParsedBeatmap fromFifo = parser.ParseFile(fifo))
                    {
                        writer.Join();
                        Expect.Equal(Json(parser.Parse(example)), Json(fromFifo), "the example through a FIFO");
                    }
                }
                finally
                {
                    File.Delete(fifo);
                }
            });

            TestRunner.Check("a library that is not the helper: DllNotFoundException names it and says why", () =>
            {
                var e = Expect.Throws<DllNotFoundException>(() => new BeatmapParser(null, options.BaselineLibrary), "engine as helper");
                Expect.True(e.Message.Contains(options.BaselineLibrary) && e.Message.Contains("not the host helper"),
                            "the message: " + e.Message);
            });

            TestRunner.Check("loading errors carry the helper's message", () =>
            {
                var e = Expect.Throws<DllNotFoundException>(() => new BeatmapParser(missing, options.HostLibrary), "missing library");
                Expect.True(e.Message.Contains(missing), "the message names the library: " + e.Message);
            });
        }

        [System.Runtime.InteropServices.DllImport("libc")]
        private static extern int mkfifo(string path, uint mode);

        private static Tuple<string, Type, Action> Case<T>(string name, Action body) where T : Exception
        {
            return Tuple.Create(name, typeof(T), body);
        }

        // The engine's export called as a host without the helper would: load
        // the library, take the interface record, give every array room, and
        // call parse through a delegate made from its pointer.
        private static unsafe void CompareWithExport(BeatmapParser parser, byte[] input)
        {
            string error;
            IntPtr library = NativeLoader.Load(parser.EngineLibraryPath, out error);
            Expect.True(library != IntPtr.Zero, "load " + parser.EngineLibraryPath + ": " + error);
            var entry = NativeLoader.Function<EngineEntry>(library, "zembra_engine_v2", parser.EngineLibraryPath);
            EngineInterface engine = *(EngineInterface*)entry();
            Expect.Equal(1UL, engine.Version, "interface version");
            var parse = (ParseFunction)System.Runtime.InteropServices.Marshal.GetDelegateForFunctionPointer(
                engine.Parse, typeof(ParseFunction));

            int room = input.Length + 1;  // more than any array can need
            var hitObjects = new HitObject[room];
            var points = new PathPoint[room];
            var sliders = new Slider[room];
            var timing = new TimingPoint[room];
            var spare = new byte[64 * room];
            Beatmap map = default(Beatmap);
            fixed (byte* data = input)
            fixed (HitObject* h = hitObjects)
            fixed (PathPoint* p = points)
            fixed (Slider* s = sliders)
            fixed (TimingPoint* t = timing)
            fixed (byte* other = spare)
            {
                map.HitObjects = new OutArray { Items = (IntPtr)h, Count = (ulong)room };
                map.PathPoints = new OutArray { Items = (IntPtr)p, Count = (ulong)room };
                map.Sliders = new OutArray { Items = (IntPtr)s, Count = (ulong)room };
                map.TimingPoints = new OutArray { Items = (IntPtr)t, Count = (ulong)room };
                // The arrays this check does not compare share one spare block.
                map.Breaks = map.ComboColours = map.PathSegments = map.VelocityPresets =
                    new OutArray { Items = (IntPtr)other, Count = (ulong)room };
                var view = new StrView { Data = (IntPtr)data, Size = (ulong)input.Length };
                Sections sections = Sections.All;
                parse(&view, &map, &sections);
            }
            using (ParsedBeatmap result = parser.Parse(input))
            {
                Expect.True(result.HitObjects.Length > 0, "the example has hit objects");
                Expect.Equal(result.HitObjects.Length, (int)map.HitObjects.Count, "hit objects");
                Expect.Equal(result.PathPoints.Length, (int)map.PathPoints.Count, "path points");
                Expect.Equal(result.TimingPoints.Length, (int)map.TimingPoints.Count, "timing points");
                for (int i = 0; i < result.HitObjects.Length; i++)
                {
                    HitObject a = result.HitObjects[i];
                    HitObject b = hitObjects[i];
                    Expect.True(a.X == b.X && a.Y == b.Y && a.Time == b.Time && a.Type == b.Type && a.SliderIndex == b.SliderIndex &&
                                    a.HitSample.Size == b.HitSample.Size,
                                "hit object " + i);
                }
                for (int i = 0; i < result.PathPoints.Length; i++)
                {
                    Expect.True(result.PathPoints[i].X == points[i].X && result.PathPoints[i].Y == points[i].Y, "point " + i);
                }
            }
        }

        /// <summary>One parser shared by four threads, each parsing every map several times.</summary>
        public static void RunThreads(Options options)
        {
            var inputs = Enumerable.Range(1, 6).Select(i => options.GeneratedMap(7, i, "24k")).ToList();
            inputs.Add(File.ReadAllBytes(options.Example));
            using (var parser = new BeatmapParser(null, options.HostLibrary))
            {
                string[] expected = inputs.Select(input => Json(parser.Parse(input))).ToArray();
                TestRunner.Check("4 threads on one parser, " + inputs.Count + " maps x 5 rounds each: the same results", () =>
                {
                    var differences = new System.Collections.Concurrent.ConcurrentBag<string>();
                    var threads = Enumerable.Range(0, 4).Select(t => new Thread(() =>
                    {
                        for (int round = 0; round < 5; round++)
                        {
                            for (int k = 0; k < inputs.Count; k++)
                            {
                                int i = (k + t) % inputs.Count;  // each thread in its own order
                                if (Json(parser.Parse(inputs[i])) != expected[i]) differences.Add("thread " + t + " map " + i);
                            }
                        }
                    })).ToList();
                    threads.ForEach(x => x.Start());
                    threads.ForEach(x => x.Join());
                    Expect.True(differences.IsEmpty, string.Join(", ", differences));
                });
            }
        }

        /// <summary>Run with ZEMBRA_ASSUME_NO_AVX2=1: the helper's choice and processor check, as a C# host meets them.</summary>
        public static void RunWithoutAvx2(Options options)
        {
            TestRunner.Check("a processor without AVX2: the baseline library serves by default", () =>
            {
                Expect.Equal("1", Environment.GetEnvironmentVariable("ZEMBRA_ASSUME_NO_AVX2"), "ZEMBRA_ASSUME_NO_AVX2");
                using (var parser = new BeatmapParser(null, options.HostLibrary))
                using (ParsedBeatmap map = parser.ParseFile(options.Example))
                {
                    Expect.Equal(options.BaselineLibrary, parser.EngineLibraryPath, "library");
                    Expect.Equal(EngineVariant.Baseline, parser.EngineVariant, "variant");
                    Expect.Equal(9, map.HitObjects.Length, "hit objects of the example");
                }
            });
            TestRunner.Check("a processor without AVX2: the AVX2 library named gives PlatformNotSupportedException with the helper's message", () =>
            {
                var e = Expect.Throws<PlatformNotSupportedException>(
                    () => new BeatmapParser(options.EngineLibrary, options.HostLibrary), "loading the AVX2 library");
                Expect.True(e.Message.Contains("AVX2"), "the message says why: " + e.Message);
            });
        }

        private static string Json(ParsedBeatmap map)
        {
            using (map)
            {
                return map.ToJson();
            }
        }

        private static unsafe string RawText(StrView view)
        {
            return Encoding.UTF8.GetString((byte*)view.Data, (int)view.Size);
        }
    }
}

// The safe layer: one object that holds a loaded engine and turns bytes into
// a ParsedBeatmap, with the arrays sized by the host helper's rule.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Runtime.InteropServices;

namespace Zembra
{
    /// <summary>Which of the two engine libraries serves a parser; both give the same results.</summary>
    public enum EngineVariant
    {
        /// <summary>The AVX2 library, for processors with AVX2 (the helper checks).</summary>
        Avx2,

        /// <summary>The baseline library, for any x86-64 processor.</summary>
        Baseline,
    }

    /// <summary>
    /// Parses beatmap files through the engine library. The host helper loads the engine (the
    /// AVX2 library on a processor with AVX2, else the baseline library, or the one given) and
    /// sizes every array, so that
    /// the results are those of the C and C++ hosts. One parser serves any number of threads at
    /// once; dispose it when done (results stay usable).
    /// </summary>
    /// <example>
    /// <code>
    /// using (var parser = new BeatmapParser())
    /// using (ParsedBeatmap map = parser.ParseFile("song.txt"))
    /// {
    ///     Console.WriteLine(map.Title + ": " + map.HitObjects.Length + " objects");
    ///     for (int i = 0; i &lt; map.Sliders.Length; i++)
    ///         foreach (PathPoint p in map.SliderPoints(i)) Use(p.X, p.Y);
    /// }
    /// </code>
    /// </example>
    public sealed unsafe class BeatmapParser : IDisposable
    {
        private readonly HostLibrary host;
        private readonly EngineHandle engine;
        private readonly ParseFunction parse;

        /// <summary>Loads the engine library the host helper chooses, with the helper found beside this assembly or by the platform's search.</summary>
        public BeatmapParser() : this(null, null)
        {
        }

        /// <summary>Loads the engine library at <paramref name="engineLibraryPath"/> (null: the helper's choice).</summary>
        public BeatmapParser(string engineLibraryPath) : this(engineLibraryPath, null)
        {
        }

        /// <summary>
        /// Loads the engine library at <paramref name="engineLibraryPath"/> (null: the helper's
        /// choice) through the helper at <paramref name="hostLibraryPath"/> (null: beside this
        /// assembly, beside the program, else the platform's search for libzembra_host.so.0 or
        /// zembra_host.dll).
        /// </summary>
        /// <exception cref="DllNotFoundException">The helper or the engine library is missing or not loadable.</exception>
        /// <exception cref="PlatformNotSupportedException">The processor or the operating system cannot run the engine library.</exception>
        public BeatmapParser(string engineLibraryPath, string hostLibraryPath)
        {
            host = HostLibrary.Open(hostLibraryPath);
            engine = host.LoadEngine(engineLibraryPath);
            EngineInterface entry = host.Interface(engine);
            parse = (ParseFunction)Marshal.GetDelegateForFunctionPointer(entry.Parse, typeof(ParseFunction));
            EngineLibraryPath = host.EnginePath(engine);
            EngineVariant = host.Variant(engine);
        }

        /// <summary>The engine library that serves this parser.</summary>
        public string EngineLibraryPath { get; }

        /// <summary>Which engine library serves this parser: the AVX2 or the baseline one.</summary>
        public EngineVariant EngineVariant { get; }

        /// <summary>The host helper the engine was loaded through.</summary>
        public string HostLibraryPath => host.Path;

        /// <summary>The host helper's version, "MAJOR.MINOR.PATCH".</summary>
        public string HostVersion => host.Version;

        /// <summary>Parses every section of <paramref name="input"/>.</summary>
        public ParsedBeatmap Parse(byte[] input)
        {
            return Parse(input, Sections.All);
        }

        /// <summary>
        /// Parses the <paramref name="sections"/> of <paramref name="input"/>. The result pins
        /// the array until it is disposed and decodes its text from it: leave the array unchanged
        /// meanwhile. Lines the engine rejects are counted in the record, never thrown.
        /// </summary>
        public ParsedBeatmap Parse(byte[] input, Sections sections)
        {
            if (input == null) throw new ArgumentNullException(nameof(input));
            if ((sections & ~Sections.All) != 0)
            {
                throw new ArgumentOutOfRangeException(nameof(sections), sections, "not a combination of section flags");
            }
            bool referenced = false;
            GCHandle inputPin = default(GCHandle);
            try
            {
                // Throws ObjectDisposedException once the parser is disposed, and
                // otherwise keeps the engine loaded until this parse is done.
                engine.DangerousAddRef(ref referenced);
                inputPin = GCHandle.Alloc(input, GCHandleType.Pinned);
                byte* data = (byte*)inputPin.AddrOfPinnedObject();

                ArrayCapacities capacities;
                host.SizeArrays(data, (ulong)input.Length, sections, &capacities);
                var arrays = new ElementArrays(capacities);

                Beatmap map;
                host.SetDefaults(&map);
                using (var pins = new ArrayPins(arrays, &map, false))
                {
                    StrView view;
                    view.Data = (IntPtr)data;
                    view.Size = (ulong)input.Length;
                    parse(&view, &map, &sections);
                }
                bool headerFound = host.HasFormatHeader(data, (ulong)input.Length);
                var result = new ParsedBeatmap(host, input, inputPin, map, capacities, arrays, headerFound);
                inputPin = default(GCHandle);  // the result owns it now
                return result;
            }
            finally
            {
                if (inputPin.IsAllocated) inputPin.Free();
                if (referenced) engine.DangerousRelease();
            }
        }

        /// <summary>Reads the whole file at <paramref name="path"/> and parses every section.</summary>
        public ParsedBeatmap ParseFile(string path)
        {
            return ParseFile(path, Sections.All);
        }

        /// <summary>
        /// Reads the whole file at <paramref name="path"/> (any kind a user may name: a regular
        /// file, a pipe, a device; "-" is standard input) and parses its <paramref name="sections"/>.
        /// See <see cref="InputFile.ReadAll"/> for the exceptions of reading.
        /// </summary>
        public ParsedBeatmap ParseFile(string path, Sections sections)
        {
            return ParseFile(path, sections, InputFile.MaxBytes);
        }

        /// <summary>As <see cref="ParseFile(string, Sections)"/>, refusing an input larger than <paramref name="maxBytes"/>.</summary>
        /// <exception cref="InputTooLargeException">The input holds more than <paramref name="maxBytes"/> bytes.</exception>
        public ParsedBeatmap ParseFile(string path, Sections sections, long maxBytes)
        {
            if (path == null) throw new ArgumentNullException(nameof(path));
            ThrowIfDisposed();
            return Parse(InputFile.ReadAll(path, maxBytes), sections);
        }

        /// <summary>
        /// The section names the tools take, in the order of their <see cref="Sections"/> flags,
        /// as the host helper defines them (General ... HitObjects, and Unknown for every other
        /// section).
        /// </summary>
        public IReadOnlyList<string> SectionNames => host.SectionNames.Select(entry => entry.Value).ToList().AsReadOnly();

        /// <summary>The name of one section flag, as the helper spells it; null for a value that is not one flag.</summary>
        public string SectionName(Sections section)
        {
            foreach (KeyValuePair<int, string> entry in host.SectionNames)
            {
                if ((uint)section == 1u << entry.Key) return entry.Value;
            }
            return null;
        }

        /// <summary>
        /// Section names as the tools take them: a comma-separated list of <see cref="SectionNames"/>,
        /// or "all".
        /// </summary>
        public bool TryParseSections(string names, out Sections sections)
        {
            if (names == null) throw new ArgumentNullException(nameof(names));
            return host.TryParseSections(names, out sections);
        }

        /// <summary>Unloads the engine once no parse is running on it.</summary>
        public void Dispose()
        {
            engine.Dispose();
        }

        private void ThrowIfDisposed()
        {
            if (engine.IsClosed) throw new ObjectDisposedException(nameof(BeatmapParser));
        }
    }

    /// <summary>
    /// The eight arrays pinned for one call and attached to a record: with their capacities
    /// for a parse, or keeping the record's counts for a call that reads a parsed record.
    /// </summary>
    internal unsafe struct ArrayPins : IDisposable
    {
        private readonly GCHandle[] pins;

        public ArrayPins(ElementArrays arrays, Beatmap* map, bool keepCounts)
        {
            pins = new GCHandle[8];
            int n = 0;
            Attach(arrays.Breaks, ref pins[n++], ref map->Breaks, keepCounts);
            Attach(arrays.ComboColours, ref pins[n++], ref map->ComboColours, keepCounts);
            Attach(arrays.TimingPoints, ref pins[n++], ref map->TimingPoints, keepCounts);
            Attach(arrays.HitObjects, ref pins[n++], ref map->HitObjects, keepCounts);
            Attach(arrays.Sliders, ref pins[n++], ref map->Sliders, keepCounts);
            Attach(arrays.PathSegments, ref pins[n++], ref map->PathSegments, keepCounts);
            Attach(arrays.PathPoints, ref pins[n++], ref map->PathPoints, keepCounts);
            Attach(arrays.VelocityPresets, ref pins[n++], ref map->VelocityPresets, keepCounts);
        }

        // An empty array pins too and gives a valid address, never null, as
        // the C helper's arrays do.
        private static void Attach(Array items, ref GCHandle pin, ref OutArray array, bool keepCount)
        {
            pin = GCHandle.Alloc(items, GCHandleType.Pinned);
            array.Items = pin.AddrOfPinnedObject();
            if (!keepCount) array.Count = (ulong)items.Length;
        }

        public void Dispose()
        {
            foreach (GCHandle pin in pins)
            {
                if (pin.IsAllocated) pin.Free();
            }
        }
    }

    /// <summary>Managed storage for the eight arrays of one record, sized by the helper.</summary>
    internal sealed class ElementArrays
    {
        public readonly BreakPeriod[] Breaks;
        public readonly uint[] ComboColours;
        public readonly TimingPoint[] TimingPoints;
        public readonly HitObject[] HitObjects;
        public readonly Slider[] Sliders;
        public readonly PathSegment[] PathSegments;
        public readonly PathPoint[] PathPoints;
        public readonly double[] VelocityPresets;

        public ElementArrays(ArrayCapacities c)
        {
            Breaks = new BreakPeriod[Length(c.Breaks)];
            ComboColours = new uint[Length(c.ComboColours)];
            TimingPoints = new TimingPoint[Length(c.TimingPoints)];
            HitObjects = new HitObject[Length(c.HitObjects)];
            Sliders = new Slider[Length(c.Sliders)];
            PathSegments = new PathSegment[Length(c.PathSegments)];
            PathPoints = new PathPoint[Length(c.PathPoints)];
            VelocityPresets = new double[Length(c.VelocityPresets)];
        }

        // A capacity never exceeds the input's length in bytes, which a byte[]
        // keeps below 2^31.
        private static int Length(ulong capacity)
        {
            if (capacity > int.MaxValue) throw new OutOfMemoryException("an array of " + capacity + " elements");
            return (int)capacity;
        }
    }
}

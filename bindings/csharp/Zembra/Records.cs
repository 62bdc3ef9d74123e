// The engine's records as a managed host sees them: every member at the
// offset the C header pins, blittable only (no marshalled strings or arrays
// inside), so that an array of them can be pinned and handed to the engine
// as it is. The padding and reserved bytes are declared too, private, so that
// each record covers exactly the bytes of its C counterpart; the layout test
// compares every field with what the C compiler reports.
//
// Text members are StrView: a pointer into the parsed input and a byte count.
// ParsedBeatmap.Text turns one into a string. C `char` members (curve and
// segment letters) are bytes here, since a C# char is two bytes wide.
using System;
using System.Runtime.InteropServices;

namespace Zembra
{
    /// <summary>A view of bytes of the parsed input; <c>Data</c> is zero for a member the file did not set.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    public struct StrView
    {
        [FieldOffset(0)] public IntPtr Data;
        [FieldOffset(8)] public ulong Size;

        public bool IsNull => Data == IntPtr.Zero;
    }

    /// <summary>A caller-owned array: capacity of <c>Items</c> on entry, elements written on return.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    public struct OutArray
    {
        [FieldOffset(0)] public IntPtr Items;
        [FieldOffset(8)] public ulong Count;
    }

    /// <summary>One break of the [Events] section.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    public struct BreakPeriod
    {
        [FieldOffset(0)] public double StartTime;
        [FieldOffset(8)] public double EndTime;
    }

    [StructLayout(LayoutKind.Explicit, Size = 40)]
    public unsafe struct TimingPoint
    {
        [FieldOffset(0)] public double Time;
        /// <summary>A quiet NaN for some inherited points.</summary>
        [FieldOffset(8)] public double BeatLength;
        [FieldOffset(16)] public int Meter;
        [FieldOffset(20)] public int SampleSet;
        [FieldOffset(24)] public int SampleIndex;
        [FieldOffset(28)] public int Volume;
        [FieldOffset(32)] public byte Uninherited;
        [FieldOffset(33)] private fixed byte Padding[3];
        [FieldOffset(36)] public int Effects;
    }

    [StructLayout(LayoutKind.Explicit, Size = 56)]
    public unsafe struct HitObject
    {
        [FieldOffset(0)] public float X;
        [FieldOffset(4)] public float Y;
        [FieldOffset(8)] public int Type;
        [FieldOffset(12)] public int HitSound;
        [FieldOffset(16)] public double Time;
        [FieldOffset(24)] public double EndTime;
        /// <summary>Index in <c>Sliders</c>, or -1.</summary>
        [FieldOffset(32)] public int SliderIndex;
        [FieldOffset(36)] public byte NewCombo;
        [FieldOffset(37)] public byte ComboSkip;
        [FieldOffset(38)] private fixed byte Padding[2];
        [FieldOffset(40)] public StrView HitSample;
    }

    [StructLayout(LayoutKind.Explicit, Size = 64)]
    public unsafe struct Slider
    {
        [FieldOffset(0)] public uint FirstPoint;
        [FieldOffset(4)] public uint PointCount;
        [FieldOffset(8)] public uint FirstSegment;
        [FieldOffset(12)] public uint SegmentCount;
        [FieldOffset(16)] public int Slides;
        /// <summary>The letter 'B', 'C', 'L' or 'P' as a byte.</summary>
        [FieldOffset(20)] public byte CurveType;
        [FieldOffset(21)] private fixed byte Padding[3];
        [FieldOffset(24)] public double Length;
        [FieldOffset(32)] public StrView EdgeSounds;
        [FieldOffset(48)] public StrView EdgeSets;
    }

    [StructLayout(LayoutKind.Explicit, Size = 20)]
    public unsafe struct PathSegment
    {
        /// <summary>The letter 'B', 'C', 'L' or 'P' as a byte.</summary>
        [FieldOffset(0)] public byte Type;
        [FieldOffset(1)] private fixed byte Padding0[3];
        /// <summary>Meaningful only when <c>HasDegree</c> is 1.</summary>
        [FieldOffset(4)] public uint Degree;
        [FieldOffset(8)] public byte HasDegree;
        [FieldOffset(9)] private fixed byte Padding1[3];
        /// <summary>Relative to the slider's <c>FirstPoint</c>.</summary>
        [FieldOffset(12)] public uint FirstPoint;
        [FieldOffset(16)] public uint PointCount;
    }

    [StructLayout(LayoutKind.Explicit, Size = 8)]
    public struct PathPoint
    {
        [FieldOffset(0)] public float X;
        [FieldOffset(4)] public float Y;
    }

    /// <summary>The output record of one parse. Combo colours are <c>uint</c>s: red * 65536 + green * 256 + blue.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 560)]
    public unsafe struct Beatmap
    {
        [FieldOffset(0)] public int FormatVersion;
        [FieldOffset(4)] private fixed byte Padding0[4];
        [FieldOffset(8)] public StrView AudioFilename;
        [FieldOffset(24)] public int AudioLeadIn;
        [FieldOffset(28)] public int PreviewTime;
        [FieldOffset(32)] public int Countdown;
        [FieldOffset(36)] public int SampleSet;
        [FieldOffset(40)] public int SampleVolume;
        [FieldOffset(44)] private fixed byte Padding1[4];
        [FieldOffset(48)] public double StackLeniency;
        [FieldOffset(56)] public int Mode;
        [FieldOffset(60)] public byte LetterboxInBreaks;
        [FieldOffset(61)] public byte WidescreenStoryboard;
        [FieldOffset(62)] public byte EpilepsyWarning;
        [FieldOffset(63)] public byte SpecialStyle;
        [FieldOffset(64)] public byte UseSkinSprites;
        [FieldOffset(65)] public byte SamplesMatchPlaybackRate;
        [FieldOffset(66)] private fixed byte Padding2[2];
        [FieldOffset(68)] public int CountdownOffset;
        [FieldOffset(72)] public StrView OverlayPosition;
        [FieldOffset(88)] public StrView SkinPreference;
        [FieldOffset(104)] public StrView Bookmarks;
        [FieldOffset(120)] public double DistanceSpacing;
        [FieldOffset(128)] public int BeatDivisor;
        [FieldOffset(132)] public int GridSize;
        [FieldOffset(136)] public double TimelineZoom;
        [FieldOffset(144)] public StrView Title;
        [FieldOffset(160)] public StrView TitleUnicode;
        [FieldOffset(176)] public StrView Artist;
        [FieldOffset(192)] public StrView ArtistUnicode;
        [FieldOffset(208)] public StrView Creator;
        [FieldOffset(224)] public StrView Version;
        [FieldOffset(240)] public StrView Source;
        [FieldOffset(256)] public StrView Tags;
        [FieldOffset(272)] public long BeatmapID;
        [FieldOffset(280)] public long BeatmapSetID;
        [FieldOffset(288)] public double HPDrainRate;
        [FieldOffset(296)] public double CircleSize;
        [FieldOffset(304)] public double OverallDifficulty;
        [FieldOffset(312)] public double ApproachRate;
        [FieldOffset(320)] public double SliderMultiplier;
        [FieldOffset(328)] public double SliderTickRate;
        [FieldOffset(336)] public StrView BackgroundFilename;
        [FieldOffset(352)] public StrView VideoFilename;
        [FieldOffset(368)] public OutArray Breaks;
        [FieldOffset(384)] public OutArray ComboColours;
        [FieldOffset(400)] public OutArray TimingPoints;
        [FieldOffset(416)] public OutArray HitObjects;
        [FieldOffset(432)] public OutArray Sliders;
        [FieldOffset(448)] public OutArray PathSegments;
        [FieldOffset(464)] public OutArray PathPoints;
        [FieldOffset(480)] public OutArray VelocityPresets;
        [FieldOffset(496)] private fixed byte Reserved[48];
        /// <summary>Hit-object lines read by the fast route.</summary>
        [FieldOffset(544)] public uint FastObjectLines;
        /// <summary>Hit-object lines read by the general route.</summary>
        [FieldOffset(548)] public uint GeneralObjectLines;
        [FieldOffset(552)] public uint RejectedLines;
        [FieldOffset(556)] public uint SkippedEventLines;
    }

    /// <summary>The record the engine library's export returns.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    public struct EngineInterface
    {
        /// <summary>Always 1.</summary>
        [FieldOffset(0)] public ulong Version;
        /// <summary>The parse function: call it through <see cref="ParseFunction"/>.</summary>
        [FieldOffset(8)] public IntPtr Parse;
    }

    /// <summary>The capacities, in elements, the parser gave the eight arrays of a record.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 64)]
    public struct ArrayCapacities
    {
        [FieldOffset(0)] public ulong Breaks;
        [FieldOffset(8)] public ulong ComboColours;
        [FieldOffset(16)] public ulong TimingPoints;
        [FieldOffset(24)] public ulong HitObjects;
        [FieldOffset(32)] public ulong Sliders;
        [FieldOffset(40)] public ulong PathSegments;
        [FieldOffset(48)] public ulong PathPoints;
        [FieldOffset(56)] public ulong VelocityPresets;
    }

    /// <summary>
    /// Sections of a file as the bits of the engine's section mask; a parse fills the members of
    /// the sections asked for. The names are the host helper's (<see cref="BeatmapParser.SectionNames"/>);
    /// the tests hold each flag's name and bit to <c>zembra_section_name</c>.
    /// </summary>
    [Flags]
    public enum Sections : uint
    {
        None = 0,
        General = 1u << 1,
        Editor = 1u << 2,
        Metadata = 1u << 3,
        Difficulty = 1u << 4,
        Events = 1u << 5,
        TimingPoints = 1u << 6,
        Colours = 1u << 7,
        HitObjects = 1u << 8,
        /// <summary>Any other section header: asking for it keeps unknown sections from ending the parse early.</summary>
        Unknown = 1u << 9,
        All = 0x3FEu,
    }

    /// <summary>The library's only export, <c>zembra_engine_v2</c>.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr EngineEntry();

    /// <summary>
    /// The engine's <c>parse(input, out, sections)</c>: fills <paramref name="output"/> from the
    /// bytes <paramref name="input"/> views. Safe to call from many threads, each on its own record.
    /// </summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate void ParseFunction(StrView* input, Beatmap* output, Sections* sections);
}

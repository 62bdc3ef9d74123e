// The whole parse result as JSON, byte for byte what zembra-dump prints:
// the same members in the same order, two-space indentation, numbers in
// their shortest round-trip form (NaN and the infinities as strings), text
// as the input's bytes with '"', '\', control bytes and every byte that is
// not part of valid UTF-8 escaped as \u00XX, a null view as null, and a
// newline at the end. It writes bytes, not a .NET string, so that invalid
// UTF-8 in a text member comes out exactly as the C++ writer escapes it.
using System;
using System.Globalization;
using System.IO;
using Zembra;

namespace Zembra.Samples
{
    public static class BeatmapJson
    {
        public static void Write(Stream output, ParsedBeatmap map)
        {
            Format(map).WriteTo(output);
        }

        /// <summary>The JSON text as bytes, in a stream whose buffer holds them.</summary>
        public static MemoryStream Format(ParsedBeatmap map)
        {
            var w = new JsonWriter(map);
            Beatmap m = map.Record;
            w.BeginObject();
            w.Member("FormatVersion", m.FormatVersion);
            w.Member("AudioFilename", m.AudioFilename);
            w.Member("AudioLeadIn", m.AudioLeadIn);
            w.Member("PreviewTime", m.PreviewTime);
            w.Member("Countdown", m.Countdown);
            w.Member("SampleSet", m.SampleSet);
            w.Member("SampleVolume", m.SampleVolume);
            w.Member("StackLeniency", m.StackLeniency);
            w.Member("Mode", m.Mode);
            w.Member("LetterboxInBreaks", m.LetterboxInBreaks);
            w.Member("WidescreenStoryboard", m.WidescreenStoryboard);
            w.Member("EpilepsyWarning", m.EpilepsyWarning);
            w.Member("SpecialStyle", m.SpecialStyle);
            w.Member("UseSkinSprites", m.UseSkinSprites);
            w.Member("SamplesMatchPlaybackRate", m.SamplesMatchPlaybackRate);
            w.Member("CountdownOffset", m.CountdownOffset);
            w.Member("OverlayPosition", m.OverlayPosition);
            w.Member("SkinPreference", m.SkinPreference);
            w.Member("Bookmarks", m.Bookmarks);
            w.Member("DistanceSpacing", m.DistanceSpacing);
            w.Member("BeatDivisor", m.BeatDivisor);
            w.Member("GridSize", m.GridSize);
            w.Member("TimelineZoom", m.TimelineZoom);
            w.Member("Title", m.Title);
            w.Member("TitleUnicode", m.TitleUnicode);
            w.Member("Artist", m.Artist);
            w.Member("ArtistUnicode", m.ArtistUnicode);
            w.Member("Creator", m.Creator);
            w.Member("Version", m.Version);
            w.Member("Source", m.Source);
            w.Member("Tags", m.Tags);
            w.Member("BeatmapID", m.BeatmapID);
            w.Member("BeatmapSetID", m.BeatmapSetID);
            w.Member("HPDrainRate", m.HPDrainRate);
            w.Member("CircleSize", m.CircleSize);
            w.Member("OverallDifficulty", m.OverallDifficulty);
            w.Member("ApproachRate", m.ApproachRate);
            w.Member("SliderMultiplier", m.SliderMultiplier);
            w.Member("SliderTickRate", m.SliderTickRate);
            w.Member("BackgroundFilename", m.BackgroundFilename);
            w.Member("VideoFilename", m.VideoFilename);
            w.Member("FastObjectLines", m.FastObjectLines);
            w.Member("GeneralObjectLines", m.GeneralObjectLines);
            w.Member("RejectedLines", m.RejectedLines);
            w.Member("SkippedEventLines", m.SkippedEventLines);

            w.Key("VelocityPresets");
            w.BeginArray();
            foreach (double v in map.VelocityPresets) w.Value(v);
            w.EndArray();

            w.Key("Breaks");
            w.BeginArray();
            foreach (BreakPeriod b in map.Breaks)
            {
                w.BeginObject();
                w.Member("StartTime", b.StartTime);
                w.Member("EndTime", b.EndTime);
                w.EndObject();
            }
            w.EndArray();

            w.Key("ComboColours");
            w.BeginArray();
            foreach (uint c in map.ComboColours) w.Value(c);
            w.EndArray();

            w.Key("TimingPoints");
            w.BeginArray();
            foreach (TimingPoint t in map.TimingPoints)
            {
                w.BeginObject();
                w.Member("Time", t.Time);
                w.Member("BeatLength", t.BeatLength);
                w.Member("Meter", t.Meter);
                w.Member("SampleSet", t.SampleSet);
                w.Member("SampleIndex", t.SampleIndex);
                w.Member("Volume", t.Volume);
                w.Member("Uninherited", t.Uninherited);
                w.Member("Effects", t.Effects);
                w.EndObject();
            }
            w.EndArray();

            w.Key("HitObjects");
            w.BeginArray();
            foreach (HitObject h in map.HitObjects)
            {
                w.BeginObject();
                w.Member("X", h.X);
                w.Member("Y", h.Y);
                w.Member("Type", h.Type);
                w.Member("HitSound", h.HitSound);
                w.Member("Time", h.Time);
                w.Member("EndTime", h.EndTime);
                w.Member("SliderIndex", h.SliderIndex);
                w.Member("NewCombo", h.NewCombo);
                w.Member("ComboSkip", h.ComboSkip);
                w.Member("HitSample", h.HitSample);
                w.EndObject();
            }
            w.EndArray();

            // Each slider with its own points and typed runs, then the flat arrays.
            w.Key("Sliders");
            w.BeginArray();
            ReadOnlySpan<Slider> sliders = map.Sliders;
            for (int i = 0; i < sliders.Length; i++)
            {
                Slider s = sliders[i];
                w.BeginObject();
                w.Member("FirstPoint", s.FirstPoint);
                w.Member("PointCount", s.PointCount);
                w.Member("FirstSegment", s.FirstSegment);
                w.Member("SegmentCount", s.SegmentCount);
                w.Member("Slides", s.Slides);
                w.Key("CurveType");
                w.Letter(s.CurveType);
                w.Member("Length", s.Length);
                w.Member("EdgeSounds", s.EdgeSounds);
                w.Member("EdgeSets", s.EdgeSets);
                w.Key("Points");
                w.BeginArray();
                foreach (PathPoint p in map.SliderPoints(i)) WritePoint(w, p);
                w.EndArray();
                w.Key("Segments");
                w.BeginArray();
                foreach (PathSegment g in map.SliderSegments(i)) WriteSegment(w, g);
                w.EndArray();
                w.EndObject();
            }
            w.EndArray();

            w.Key("PathSegments");
            w.BeginArray();
            foreach (PathSegment g in map.PathSegments) WriteSegment(w, g);
            w.EndArray();

            w.Key("PathPoints");
            w.BeginArray();
            foreach (PathPoint p in map.PathPoints) WritePoint(w, p);
            w.EndArray();

            w.EndObject();
            return w.Finish();
        }

        private static void WritePoint(JsonWriter w, PathPoint p)
        {
            w.BeginObject();
            w.Member("X", p.X);
            w.Member("Y", p.Y);
            w.EndObject();
        }

        private static void WriteSegment(JsonWriter w, PathSegment s)
        {
            w.BeginObject();
            w.Key("Type");
            w.Letter(s.Type);
            w.Key("Degree");
            if (s.HasDegree != 0)
            {
                w.Value(s.Degree);
            }
            else
            {
                w.Value(default(StrView));  // undefined content: shown as null
            }
            w.Member("HasDegree", s.HasDegree);
            w.Member("FirstPoint", s.FirstPoint);
            w.Member("PointCount", s.PointCount);
            w.EndObject();
        }

        private sealed class JsonWriter
        {
            private readonly ParsedBeatmap map;
            private readonly MemoryStream buffer = new MemoryStream(1 << 16);
            private int depth;
            private bool first = true;
            private bool afterKey;

            public JsonWriter(ParsedBeatmap map)
            {
                this.map = map;
            }

            public void BeginObject() => Open((byte)'{');
            public void EndObject() => Close((byte)'}');
            public void BeginArray() => Open((byte)'[');
            public void EndArray() => Close((byte)']');

            public void Key(string name)
            {
                Separate();
                PutString(System.Text.Encoding.ASCII.GetBytes(name));
                Raw(": ");
                afterKey = true;
            }

            public void Member(string name, long v) { Key(name); Value(v); }
            public void Member(string name, ulong v) { Key(name); Value(v); }
            public void Member(string name, double v) { Key(name); Value(v); }
            public void Member(string name, float v) { Key(name); Value(v); }
            public void Member(string name, StrView v) { Key(name); Value(v); }

            public void Value(long v)
            {
                Separate();
                Raw(v.ToString(CultureInfo.InvariantCulture));
            }

            public void Value(ulong v)
            {
                Separate();
                Raw(v.ToString(CultureInfo.InvariantCulture));
            }

            public void Value(double v)
            {
                Separate();
                if (double.IsNaN(v)) Raw("\"NaN\"");
                else if (double.IsInfinity(v)) Raw(v > 0 ? "\"Infinity\"" : "\"-Infinity\"");
                else Raw(ShortestNumber.Format(v));
            }

            public void Value(float v)
            {
                Separate();
                if (float.IsNaN(v)) Raw("\"NaN\"");
                else if (float.IsInfinity(v)) Raw(v > 0 ? "\"Infinity\"" : "\"-Infinity\"");
                else Raw(ShortestNumber.Format(v));
            }

            public void Value(StrView s)
            {
                Separate();
                if (s.IsNull) Raw("null");
                else PutString(map.Bytes(s));
            }

            public void Letter(byte c)
            {
                Separate();
                PutString(new ReadOnlySpan<byte>(new[] { c }));
            }

            public MemoryStream Finish()
            {
                buffer.WriteByte((byte)'\n');
                return buffer;
            }

            private void Open(byte c)
            {
                Separate();
                buffer.WriteByte(c);
                depth++;
                first = true;
            }

            private void Close(byte c)
            {
                depth--;
                if (!first) Newline();
                buffer.WriteByte(c);
                first = false;
            }

            // A comma before every element but the first of its container; a
            // value right after its key needs neither.
            private void Separate()
            {
                if (afterKey)
                {
                    afterKey = false;
                    return;
                }
                if (!first) buffer.WriteByte((byte)',');
                if (depth > 0) Newline();
                first = false;
            }

            private void Newline()
            {
                buffer.WriteByte((byte)'\n');
                for (int i = 0; i < depth; i++)
                {
                    buffer.WriteByte((byte)' ');
                    buffer.WriteByte((byte)' ');
                }
            }

            private void Raw(string ascii)
            {
                foreach (char c in ascii) buffer.WriteByte((byte)c);
            }

            private void PutString(ReadOnlySpan<byte> s)
            {
                buffer.WriteByte((byte)'"');
                int i = 0;
                while (i < s.Length)
                {
                    byte c = s[i];
                    if (c == '"' || c == '\\')
                    {
                        buffer.WriteByte((byte)'\\');
                        buffer.WriteByte(c);
                        i++;
                    }
                    else if (c < 0x20 || c == 0x7F)
                    {
                        Escape(c);
                        i++;
                    }
                    else if (c < 0x80)
                    {
                        buffer.WriteByte(c);
                        i++;
                    }
                    else
                    {
                        int length = Utf8SequenceLength(s.Slice(i));
                        if (length == 0)
                        {
                            Escape(c);
                            i++;
                        }
                        else
                        {
                            for (int k = 0; k < length; k++) buffer.WriteByte(s[i + k]);
                            i += length;
                        }
                    }
                }
                buffer.WriteByte((byte)'"');
            }

            private void Escape(byte c)
            {
                Raw("\\u00");
                Raw(c.ToString("x2", CultureInfo.InvariantCulture));
            }

            // The length of the valid UTF-8 sequence at the start of s, or 0:
            // no overlong forms, no surrogates, nothing above U+10FFFF.
            private static int Utf8SequenceLength(ReadOnlySpan<byte> s)
            {
                byte b0 = s[0];
                int length;
                uint cp;
                if (b0 >= 0xC2 && b0 <= 0xDF)
                {
                    length = 2;
                    cp = b0 & 0x1Fu;
                }
                else if (b0 >= 0xE0 && b0 <= 0xEF)
                {
                    length = 3;
                    cp = b0 & 0x0Fu;
                }
                else if (b0 >= 0xF0 && b0 <= 0xF4)
                {
                    length = 4;
                    cp = b0 & 0x07u;
                }
                else
                {
                    return 0;
                }
                if (s.Length < length) return 0;
                for (int i = 1; i < length; i++)
                {
                    byte b = s[i];
                    if ((b & 0xC0) != 0x80) return 0;
                    cp = (cp << 6) | (b & 0x3Fu);
                }
                bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
                if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
                return length;
            }
        }
    }
}

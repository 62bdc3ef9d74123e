// One parse result: the record, its arrays trimmed to what the engine wrote,
// and the input its text views point into, pinned until disposed.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Zembra
{
    /// <summary>
    /// What one parse read. The arrays are spans over managed storage, trimmed to the counts the
    /// engine wrote; text members decode from the input, which stays pinned (so that every
    /// <see cref="StrView"/> in the record and its elements stays a valid pointer) until the
    /// result is disposed. Any member used after that throws ObjectDisposedException.
    /// </summary>
    public sealed class ParsedBeatmap : IDisposable
    {
        private readonly HostLibrary host;
        private readonly byte[] input;
        private GCHandle inputPin;
        private readonly long inputAddress;
        private readonly Beatmap record;
        private readonly ArrayCapacities capacities;
        private readonly ElementArrays arrays;

        internal ParsedBeatmap(HostLibrary host, byte[] input, GCHandle inputPin, Beatmap written,
                               ArrayCapacities capacities, ElementArrays arrays, bool headerFound)
        {
            this.host = host;
            HeaderFound = headerFound;
            this.input = input;
            this.inputPin = inputPin;
            inputAddress = (long)inputPin.AddrOfPinnedObject();
            this.capacities = capacities;
            this.arrays = arrays;
            // The arrays are no longer pinned: their pointers in the record would
            // dangle, so only the counts stay. The spans below are the arrays.
            written.Breaks.Items = IntPtr.Zero;
            written.ComboColours.Items = IntPtr.Zero;
            written.TimingPoints.Items = IntPtr.Zero;
            written.HitObjects.Items = IntPtr.Zero;
            written.Sliders.Items = IntPtr.Zero;
            written.PathSegments.Items = IntPtr.Zero;
            written.PathPoints.Items = IntPtr.Zero;
            written.VelocityPresets.Items = IntPtr.Zero;
            record = written;
        }

        ~ParsedBeatmap()
        {
            Release();
        }

        /// <summary>Unpins the input.</summary>
        public void Dispose()
        {
            Release();
            GC.SuppressFinalize(this);
        }

        private void Release()
        {
            if (inputPin.IsAllocated) inputPin.Free();
        }

        private void ThrowIfDisposed()
        {
            if (!inputPin.IsAllocated) throw new ObjectDisposedException(nameof(ParsedBeatmap));
        }

        /// <summary>
        /// The whole record: every scalar member, the text views, the four line counters and each
        /// array's count (its <c>Items</c> pointer is zero: use the spans).
        /// </summary>
        public Beatmap Record
        {
            get
            {
                ThrowIfDisposed();
                return record;
            }
        }

        /// <summary>
        /// Whether the input is a beatmap by its header line (the host helper's
        /// <c>zembra_has_format_header</c>). Any bytes parse: an empty file, an image or text
        /// without the header line give a record of defaults with no elements, and false here.
        /// Readable after <see cref="Dispose"/> too.
        /// </summary>
        public bool HeaderFound { get; }

        /// <summary>
        /// The result as JSON, UTF-8 bytes of exactly what <c>zembra-dump FILE</c> prints
        /// (indented; <paramref name="oneLine"/>: on one line, as in its JSON-lines batches),
        /// without a path member. The host helper writes it (<c>zembra_write_json</c>, the one
        /// definition of the form): text that is not valid UTF-8 comes out with U+FFFD, as
        /// <see cref="Text"/> decodes it.
        /// </summary>
        /// <exception cref="OutOfMemoryException">The JSON does not fit in the memory or in an array.</exception>
        public unsafe byte[] JsonBytes(bool oneLine = false)
        {
            ThrowIfDisposed();
            Beatmap map = record;
            using (new ArrayPins(arrays, &map, true))
            {
                return host.WriteJson(&map, HeaderFound, oneLine);
            }
        }

        /// <summary><see cref="JsonBytes"/> as a string.</summary>
        public string ToJson(bool oneLine = false)
        {
            return Encoding.UTF8.GetString(JsonBytes(oneLine));
        }

        /// <summary>The capacities the arrays were sized with.</summary>
        public ArrayCapacities Capacities
        {
            get
            {
                ThrowIfDisposed();
                return capacities;
            }
        }

        /// <summary>The parsed bytes.</summary>
        public ReadOnlySpan<byte> Input
        {
            get
            {
                ThrowIfDisposed();
                return input;
            }
        }

        public ReadOnlySpan<BreakPeriod> Breaks => Trim(arrays.Breaks, record.Breaks);
        /// <summary>Each colour as red * 65536 + green * 256 + blue.</summary>
        public ReadOnlySpan<uint> ComboColours => Trim(arrays.ComboColours, record.ComboColours);
        public ReadOnlySpan<TimingPoint> TimingPoints => Trim(arrays.TimingPoints, record.TimingPoints);
        public ReadOnlySpan<HitObject> HitObjects => Trim(arrays.HitObjects, record.HitObjects);
        public ReadOnlySpan<Slider> Sliders => Trim(arrays.Sliders, record.Sliders);
        public ReadOnlySpan<PathSegment> PathSegments => Trim(arrays.PathSegments, record.PathSegments);
        public ReadOnlySpan<PathPoint> PathPoints => Trim(arrays.PathPoints, record.PathPoints);
        public ReadOnlySpan<double> VelocityPresets => Trim(arrays.VelocityPresets, record.VelocityPresets);

        private ReadOnlySpan<T> Trim<T>(T[] items, OutArray written)
        {
            ThrowIfDisposed();
            return new ReadOnlySpan<T>(items, 0, (int)written.Count);
        }

        /// <summary>The control points of slider <paramref name="slider"/> (an index in <see cref="Sliders"/>).</summary>
        public ReadOnlySpan<PathPoint> SliderPoints(int slider)
        {
            Slider s = Sliders[slider];
            return Range(PathPoints, s.FirstPoint, s.PointCount);
        }

        /// <summary>
        /// The typed path segments of slider <paramref name="slider"/>; a segment's
        /// <c>FirstPoint</c> counts from the slider's first point.
        /// </summary>
        public ReadOnlySpan<PathSegment> SliderSegments(int slider)
        {
            Slider s = Sliders[slider];
            return Range(PathSegments, s.FirstSegment, s.SegmentCount);
        }

        // Clipped to the array, as the C++ tools do, so that a record whose
        // arrays ran out of room still reads safely.
        private static ReadOnlySpan<T> Range<T>(ReadOnlySpan<T> all, uint first, uint count)
        {
            if (first >= (uint)all.Length) return ReadOnlySpan<T>.Empty;
            return all.Slice((int)first, (int)Math.Min(count, (uint)all.Length - first));
        }

        /// <summary>The bytes <paramref name="view"/> covers (empty for a null view).</summary>
        /// <exception cref="ArgumentOutOfRangeException">The view does not point into this result's input.</exception>
        public ReadOnlySpan<byte> Bytes(StrView view)
        {
            ThrowIfDisposed();
            return view.IsNull ? ReadOnlySpan<byte>.Empty : new ReadOnlySpan<byte>(input, Offset(view), (int)view.Size);
        }

        /// <summary>
        /// The text <paramref name="view"/> covers, decoded as UTF-8, or null for a null view (a
        /// member the file did not set). Bytes that are not valid UTF-8 become U+FFFD, one per
        /// maximal ill-formed subsequence (the standard's rule, as browsers and the project's
        /// JSON follow it); <see cref="Bytes"/> gives the exact bytes.
        /// </summary>
        /// <exception cref="ArgumentOutOfRangeException">The view does not point into this result's input.</exception>
        public string Text(StrView view)
        {
            ThrowIfDisposed();
            return view.IsNull ? null : Utf8Text.Decode(input, Offset(view), (int)view.Size);
        }

        // Where a view starts in the input array, checked to lie inside it.
        private int Offset(StrView view)
        {
            long offset = (long)view.Data - inputAddress;
            if (offset < 0 || offset > input.Length || view.Size > (ulong)(input.Length - offset))
            {
                throw new ArgumentOutOfRangeException(nameof(view), "the view does not point into this result's input");
            }
            return (int)offset;
        }

        public string AudioFilename => Text(record.AudioFilename);
        public string OverlayPosition => Text(record.OverlayPosition);
        public string SkinPreference => Text(record.SkinPreference);
        public string Bookmarks => Text(record.Bookmarks);
        public string Title => Text(record.Title);
        public string TitleUnicode => Text(record.TitleUnicode);
        public string Artist => Text(record.Artist);
        public string ArtistUnicode => Text(record.ArtistUnicode);
        public string Creator => Text(record.Creator);
        public string Version => Text(record.Version);
        public string Source => Text(record.Source);
        public string Tags => Text(record.Tags);
        public string BackgroundFilename => Text(record.BackgroundFilename);
        public string VideoFilename => Text(record.VideoFilename);
    }
}

// Reading a whole input into one array, for any kind of file a user names:
// a regular file, a pipe or FIFO, a device, standard input. Only a regular
// file knows its length ahead, so the others are read block by block, and
// every kind stops at a size limit rather than filling the memory (a
// /dev/zero or an endless pipe would never end otherwise).
using System;
using System.IO;

namespace Zembra
{
    /// <summary>Reads inputs whole, bounded in size.</summary>
    public static class InputFile
    {
        /// <summary>
        /// The largest input an array holds (one byte below the largest byte array of .NET and
        /// Mono, which the reading loop needs to see the end): the limit of <see cref="BeatmapParser.ParseFile(string)"/>.
        /// </summary>
        public const long MaxBytes = 0x7FFFFFC6;

        private const int BlockBytes = 1 << 16;

        /// <summary>
        /// The bytes of the file at <paramref name="path"/> ("-" is standard input), at most
        /// <paramref name="maxBytes"/> of them. A regular file larger than that is refused before
        /// it is read; a pipe or a device is read up to the limit and refused beyond it.
        /// </summary>
        /// <exception cref="InputTooLargeException">The input holds more than <paramref name="maxBytes"/> bytes.</exception>
        /// <exception cref="IOException">
        /// The path names a directory (the message says so), is missing, or cannot be read;
        /// <see cref="FileNotFoundException"/> and <see cref="DirectoryNotFoundException"/> for a missing one.
        /// </exception>
        /// <exception cref="UnauthorizedAccessException">The file may not be read.</exception>
        public static byte[] ReadAll(string path, long maxBytes)
        {
            if (path == null) throw new ArgumentNullException(nameof(path));
            if (maxBytes < 0) throw new ArgumentOutOfRangeException(nameof(maxBytes), maxBytes, "a size limit is not negative");
            maxBytes = Math.Min(maxBytes, MaxBytes);
            if (path == "-")
            {
                using (Stream input = Console.OpenStandardInput())
                {
                    return ReadStream(input, path, maxBytes, -1);
                }
            }
            // Opening a directory fails with "access denied" in some runtimes,
            // which would send the user looking for a permission problem.
            if (Directory.Exists(path)) throw new IOException(path + ": is a directory");
            using (var input = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.ReadWrite, 1))
            {
                long length = -1;
                // A device may say it can seek and report 0: only a file with
                // bytes in it gives a length worth checking and reserving.
                if (input.CanSeek)
                {
                    length = input.Length;
                    if (length > maxBytes) throw new InputTooLargeException(path, maxBytes);
                }
                return ReadStream(input, path, maxBytes, length);
            }
        }

        // Reads to the end, growing one array; a file that grows while it is
        // read is still held to the limit.
        private static byte[] ReadStream(Stream input, string path, long maxBytes, long expectedLength)
        {
            long first = expectedLength > 0 ? expectedLength + 1 : BlockBytes;
            var buffer = new byte[Math.Min(first, maxBytes + 1)];
            int used = 0;
            for (;;)
            {
                if (used == buffer.Length)
                {
                    if (used > maxBytes) throw new InputTooLargeException(path, maxBytes);
                    long grown = Math.Min((long)buffer.Length * 2, maxBytes + 1);
                    Array.Resize(ref buffer, (int)grown);
                }
                int n = input.Read(buffer, used, buffer.Length - used);
                if (n <= 0) break;
                used += n;
            }
            if (used > maxBytes) throw new InputTooLargeException(path, maxBytes);
            if (used != buffer.Length) Array.Resize(ref buffer, used);
            return buffer;
        }
    }

    /// <summary>An input larger than the limit it was read with.</summary>
    public sealed class InputTooLargeException : IOException
    {
        public InputTooLargeException(string path, long maxBytes)
            : base((path == "-" ? "standard input" : path) + ": larger than " + maxBytes + " bytes")
        {
            Path = path;
            MaxBytes = maxBytes;
        }

        /// <summary>The input, as named ("-" for standard input).</summary>
        public string Path { get; }

        /// <summary>The limit it exceeded.</summary>
        public long MaxBytes { get; }
    }
}

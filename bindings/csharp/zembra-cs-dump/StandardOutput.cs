// The sample's standard output, written so that every failure is seen: a
// full disk, a closed pipe, a closed stream. Mono's console stream reports
// a failed write with a message that names no cause a user can act on
// ("Disk full. Path [Unknown]"), and the runtime reopens a closed standard
// output on /dev/null before the program starts, so that writes to it
// succeed; on Linux the sample therefore writes with write(2) itself and
// takes the cause from errno.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Zembra.Samples
{
    /// <summary>A write to standard output failed; <see cref="BrokenPipe"/> when the reader went away.</summary>
    internal sealed class OutputFailedException : Exception
    {
        public OutputFailedException(string cause, bool brokenPipe) : base("cannot write standard output: " + cause)
        {
            BrokenPipe = brokenPipe;
        }

        public bool BrokenPipe { get; }
    }

    internal static unsafe class StandardOutput
    {
        private static readonly bool IsLinux = Directory.Exists("/proc/self/fd");

        private const int EINTR = 4;
        private const int EPIPE = 32;
        private const int F_GETFL = 3;
        private const int O_ACCMODE = 3;
        private const int O_RDWR = 2;

        /// <summary>Writes all of <paramref name="data"/>, or throws OutputFailedException.</summary>
        public static void Write(byte[] data, int count)
        {
            if (!IsLinux)
            {
                WriteStream(data, count);
                return;
            }
            ThrowIfClosed();
            fixed (byte* start = data)
            {
                long done = 0;
                while (done < count)
                {
                    long n = (long)Libc.write(1, start + done, (UIntPtr)(ulong)(count - done));
                    if (n < 0)
                    {
                        int errno = Marshal.GetLastWin32Error();
                        if (errno == EINTR) continue;
                        throw new OutputFailedException(Libc.Describe(errno), errno == EPIPE);
                    }
                    done += n;
                }
            }
        }

        // A standard output the shell closed is /dev/null opened for reading
        // and writing by the time the program runs (Mono's start-up does so
        // for every closed standard stream). A redirection to /dev/null opens
        // it for writing only, so that one still works.
        private static void ThrowIfClosed()
        {
            int flags = Libc.fcntl(1, F_GETFL);
            if (flags < 0) throw new OutputFailedException(Libc.Describe(Marshal.GetLastWin32Error()), false);
            if ((flags & O_ACCMODE) == O_RDWR && Libc.LinkTarget("/proc/self/fd/1") == "/dev/null")
            {
                throw new OutputFailedException("it is closed", false);
            }
        }

        private static void WriteStream(byte[] data, int count)
        {
            try
            {
                using (Stream output = Console.OpenStandardOutput())
                {
                    output.Write(data, 0, count);
                    output.Flush();
                }
            }
            catch (IOException e)
            {
                throw new OutputFailedException(e.Message, false);
            }
        }

        private static class Libc
        {
            [DllImport("libc", SetLastError = true)]
            public static extern IntPtr write(int fd, byte* data, UIntPtr size);

            [DllImport("libc", SetLastError = true)]
            public static extern int fcntl(int fd, int command);

            [DllImport("libc", SetLastError = true)]
            private static extern IntPtr readlink([MarshalAs(UnmanagedType.LPStr)] string path, byte* buffer, UIntPtr size);

            [DllImport("libc")]
            private static extern IntPtr strerror(int errno);

            public static string Describe(int errno)
            {
                return Marshal.PtrToStringAnsi(strerror(errno)) ?? "error " + errno;
            }

            public static string LinkTarget(string path)
            {
                byte* buffer = stackalloc byte[256];
                long n = (long)readlink(path, buffer, (UIntPtr)256);
                return n > 0 && n < 256 ? new string((sbyte*)buffer, 0, (int)n) : null;
            }
        }
    }
}

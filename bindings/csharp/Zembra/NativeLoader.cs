// Loading a native library by path and finding its exports: dlopen and
// dlsym on Linux, LoadLibrary and GetProcAddress on Windows. .NET Core has
// System.Runtime.InteropServices.NativeLibrary for this, but Mono's class
// library does not, so the bindings carry this small class instead. A
// library loaded here stays loaded for the life of the process.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Zembra
{
    internal static class NativeLoader
    {
        public static readonly bool IsWindows = Path.DirectorySeparatorChar == '\\';

        /// <summary>The handle of the library at <paramref name="path"/>, or zero with the loader's reason.</summary>
        public static IntPtr Load(string path, out string error)
        {
            IntPtr handle;
            if (IsWindows)
            {
                handle = Windows.LoadLibraryW(path);
                error = handle == IntPtr.Zero ? "error " + Marshal.GetLastWin32Error() : null;
            }
            else
            {
                handle = Posix.dlopen(path, Posix.RTLD_NOW);
                error = handle == IntPtr.Zero ? Marshal.PtrToStringAnsi(Posix.dlerror()) ?? "unknown error" : null;
            }
            return handle;
        }

        /// <summary>Lets go of a library <see cref="Load"/> gave.</summary>
        public static void Unload(IntPtr library)
        {
            if (IsWindows) Windows.FreeLibrary(library);
            else Posix.dlclose(library);
        }

        /// <summary>The address of the export <paramref name="name"/>, or zero.</summary>
        public static IntPtr Symbol(IntPtr library, string name)
        {
            return IsWindows ? Windows.GetProcAddress(library, name) : Posix.dlsym(library, name);
        }

        /// <summary>The export <paramref name="name"/> as a delegate of type <typeparamref name="T"/>.</summary>
        public static T Function<T>(IntPtr library, string name, string path) where T : class
        {
            IntPtr address = Symbol(library, name);
            if (address == IntPtr.Zero)
            {
                throw new EntryPointNotFoundException(path + " has no export " + name);
            }
            return (T)(object)Marshal.GetDelegateForFunctionPointer(address, typeof(T));
        }

        private static class Posix
        {
            public const int RTLD_NOW = 2;

            // libdl.so.2 exists on every glibc system (since glibc 2.34 it
            // forwards to libc).
            [DllImport("libdl.so.2")]
            public static extern IntPtr dlopen([MarshalAs(UnmanagedType.LPStr)] string file, int mode);

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlsym(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)] string name);

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlerror();

            [DllImport("libdl.so.2")]
            public static extern int dlclose(IntPtr handle);
        }

        private static class Windows
        {
            [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
            public static extern IntPtr LoadLibraryW(string path);

            [DllImport("kernel32.dll", CharSet = CharSet.Ansi, ExactSpelling = true)]
            public static extern IntPtr GetProcAddress(IntPtr module, string name);

            [DllImport("kernel32.dll")]
            [return: MarshalAs(UnmanagedType.Bool)]
            public static extern bool FreeLibrary(IntPtr module);
        }
    }
}

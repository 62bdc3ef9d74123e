// The host helper (libzembra_host.so.0, zembra_host.dll) as the bindings
// use it: its sizing rule, its defaults, and its loader, which checks the
// processor and chooses the engine library, so that the C# layer makes
// exactly the choices the C and C++ hosts make.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;

namespace Zembra
{
    internal sealed unsafe class HostLibrary
    {
        /// <summary>The helper's major version these bindings are written against.</summary>
        public const int MajorVersion = BuildVersion.Major;

        public static readonly string FileName =
            NativeLoader.IsWindows ? "zembra_host.dll" : "libzembra_host.so." + MajorVersion;

        // The header's ZEMBRA_OK, ZEMBRA_ERROR_CPU, ZEMBRA_ERROR_MEMORY,
        // ZEMBRA_ERROR_SIZE, ZEMBRA_JSON_ONE_LINE and ZEMBRA_VARIANT_BASELINE;
        // the tests hold them to the header.
        internal const int Ok = 0;
        internal const int ErrorCpu = 1;
        internal const int ErrorMemory = 4;
        internal const int ErrorSize = 1024;
        internal const uint JsonOneLine = 1;
        internal const string VariantBaseline = "baseline";

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate IntPtr VersionFn();

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate void SizeArraysFn(byte* data, ulong size, Sections sections, ArrayCapacities* capacities);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate void SetDefaultsFn(Beatmap* map);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate IntPtr SectionNameFn(int id);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate int HasFormatHeaderFn(byte* data, ulong size);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate int WriteJsonFn(Beatmap* map, int headerFound, byte* path, ulong pathSize, uint flags,
                                         IntPtr* json, ulong* jsonSize, byte* error, UIntPtr errorSize);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate void FreeFn(IntPtr data);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate int SectionMaskFromNamesFn([MarshalAs(UnmanagedType.LPStr)] string names, Sections* mask);

        // Paths go to the platform's narrow-string loader (dlopen, LoadLibraryA):
        // LPStr is UTF-8 on Linux and the ANSI code page on Windows, as they expect.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate int EngineLoadFn([MarshalAs(UnmanagedType.LPStr)] string path, IntPtr* engine, byte* error,
                                          UIntPtr errorSize);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate IntPtr EngineQueryFn(IntPtr engine);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        private delegate void EngineUnloadFn(IntPtr engine);

        private static readonly Dictionary<string, HostLibrary> Opened = new Dictionary<string, HostLibrary>();

        private readonly SizeArraysFn sizeArrays;
        private readonly SetDefaultsFn setDefaults;
        private readonly SectionMaskFromNamesFn sectionMaskFromNames;
        private readonly HasFormatHeaderFn hasFormatHeader;
        private readonly WriteJsonFn writeJson;
        private readonly FreeFn free;
        private readonly EngineLoadFn engineLoad;
        private readonly EngineQueryFn engineInterface;
        private readonly EngineQueryFn enginePath;
        private readonly EngineQueryFn engineVariant;
        private readonly EngineUnloadFn engineUnload;

        public string Path { get; }
        public string Version { get; }

        /// <summary>The section names of the helper by section id (zero where an id has none), read once.</summary>
        public IReadOnlyList<KeyValuePair<int, string>> SectionNames { get; }

        private HostLibrary(IntPtr library, string path)
        {
            Path = path;
            Version = Marshal.PtrToStringAnsi(Export<VersionFn>(library, "zembra_host_version")());
            if (!Version.StartsWith(MajorVersion + ".", StringComparison.Ordinal))
            {
                throw new NotTheHelperException("version " + Version + " of the host helper; these bindings need " +
                                                MajorVersion + ".x");
            }
            sizeArrays = Export<SizeArraysFn>(library, "zembra_size_arrays");
            setDefaults = Export<SetDefaultsFn>(library, "zembra_set_defaults");
            sectionMaskFromNames = Export<SectionMaskFromNamesFn>(library, "zembra_section_mask_from_names");
            hasFormatHeader = Export<HasFormatHeaderFn>(library, "zembra_has_format_header");
            writeJson = Export<WriteJsonFn>(library, "zembra_write_json");
            free = Export<FreeFn>(library, "zembra_free");
            SectionNames = ReadSectionNames(Export<SectionNameFn>(library, "zembra_section_name"));
            engineLoad = Export<EngineLoadFn>(library, "zembra_engine_load");
            engineInterface = Export<EngineQueryFn>(library, "zembra_engine_interface");
            enginePath = Export<EngineQueryFn>(library, "zembra_engine_path");
            engineVariant = Export<EngineQueryFn>(library, "zembra_engine_variant");
            engineUnload = Export<EngineUnloadFn>(library, "zembra_engine_unload");
        }

        // An export of the helper; a library without it is not the helper.
        private static T Export<T>(IntPtr library, string name) where T : class
        {
            IntPtr address = NativeLoader.Symbol(library, name);
            if (address == IntPtr.Zero) throw new NotTheHelperException("not the host helper, having no export " + name);
            return (T)(object)Marshal.GetDelegateForFunctionPointer(address, typeof(T));
        }

        private sealed class NotTheHelperException : Exception
        {
            public NotTheHelperException(string message) : base(message)
            {
            }
        }

        /// <summary>
        /// The helper at <paramref name="path"/>; with none, the first of: beside this assembly,
        /// beside the program, and the platform loader's own search by file name.
        /// </summary>
        public static HostLibrary Open(string path)
        {
            var candidates = new List<string>();
            if (!string.IsNullOrEmpty(path))
            {
                candidates.Add(path);
            }
            else
            {
                foreach (string dir in new[] { AssemblyDirectory(), AppDomain.CurrentDomain.BaseDirectory })
                {
                    if (!string.IsNullOrEmpty(dir))
                    {
                        string candidate = System.IO.Path.Combine(dir, FileName);
                        if (!candidates.Contains(candidate)) candidates.Add(candidate);
                    }
                }
                candidates.Add(FileName);
            }

            lock (Opened)
            {
                var reasons = new List<string>();
                foreach (string candidate in candidates)
                {
                    HostLibrary host;
                    if (Opened.TryGetValue(candidate, out host)) return host;
                    // A bare name is left to the loader's search; a path that does
                    // not exist is not worth a loader message.
                    if (candidate != FileName && !File.Exists(candidate))
                    {
                        reasons.Add(candidate + ": no such file");
                        continue;
                    }
                    string error;
                    IntPtr library = NativeLoader.Load(candidate, out error);
                    if (library == IntPtr.Zero)
                    {
                        reasons.Add(candidate + ": " + error);
                        continue;
                    }
                    try
                    {
                        host = new HostLibrary(library, candidate);
                    }
                    catch (NotTheHelperException e)
                    {
                        // A loadable library that is not this helper (another
                        // library, another major version): the later places
                        // may still hold the right one.
                        NativeLoader.Unload(library);
                        reasons.Add(candidate + ": " + e.Message);
                        continue;
                    }
                    Opened.Add(candidate, host);
                    return host;
                }
                throw new DllNotFoundException("cannot load the host helper (" + string.Join("; ", reasons) + ")");
            }
        }

        private static string AssemblyDirectory()
        {
            string location = typeof(HostLibrary).Assembly.Location;
            return string.IsNullOrEmpty(location) ? null : System.IO.Path.GetDirectoryName(location);
        }

        // Every id of a section mask's bits that the helper names.
        private static IReadOnlyList<KeyValuePair<int, string>> ReadSectionNames(SectionNameFn sectionName)
        {
            var names = new List<KeyValuePair<int, string>>();
            for (int id = 0; id < 32; id++)
            {
                IntPtr name = sectionName(id);
                if (name != IntPtr.Zero) names.Add(new KeyValuePair<int, string>(id, Marshal.PtrToStringAnsi(name)));
            }
            return names.AsReadOnly();
        }

        public bool HasFormatHeader(byte* data, ulong size)
        {
            return hasFormatHeader(data, size) != 0;
        }

        /// <summary>
        /// The JSON the helper writes of <paramref name="map"/> (its one definition, what
        /// zembra-dump prints for one file), indented or on one line, with no path member.
        /// </summary>
        public byte[] WriteJson(Beatmap* map, bool headerFound, bool oneLine)
        {
            byte* error = stackalloc byte[ErrorSize];
            IntPtr json = IntPtr.Zero;
            ulong size = 0;
            int status = writeJson(map, headerFound ? 1 : 0, null, 0, oneLine ? JsonOneLine : 0, &json, &size, error,
                                   (UIntPtr)ErrorSize);
            if (status != Ok)
            {
                string message = Marshal.PtrToStringAnsi((IntPtr)error);
                if (status == ErrorMemory) throw new OutOfMemoryException(message);
                throw new InvalidOperationException(message);
            }
            try
            {
                if (size > (ulong)InputFile.MaxBytes)
                {
                    throw new OutOfMemoryException("the JSON of this map (" + size + " bytes) is larger than an array holds");
                }
                var bytes = new byte[size];
                Marshal.Copy(json, bytes, 0, (int)size);
                return bytes;
            }
            finally
            {
                free(json);
            }
        }

        public void SizeArrays(byte* data, ulong size, Sections sections, ArrayCapacities* capacities)
        {
            sizeArrays(data, size, sections, capacities);
        }

        public void SetDefaults(Beatmap* map)
        {
            setDefaults(map);
        }

        public bool TryParseSections(string names, out Sections sections)
        {
            Sections mask = Sections.None;
            bool ok = sectionMaskFromNames(names, &mask) != 0;
            sections = ok ? mask : Sections.None;
            return ok;
        }

        /// <summary>
        /// Loads an engine library through the helper (null or empty: the helper's choice), after
        /// its processor check. A processor that cannot run the library gives
        /// PlatformNotSupportedException, any other failure DllNotFoundException, each with the
        /// helper's message.
        /// </summary>
        public EngineHandle LoadEngine(string path)
        {
            var handle = new EngineHandle(this);
            byte* error = stackalloc byte[ErrorSize];
            IntPtr engine = IntPtr.Zero;
            int status = engineLoad(path ?? "", &engine, error, (UIntPtr)ErrorSize);
            if (status != Ok)
            {
                string message = Marshal.PtrToStringAnsi((IntPtr)error);
                if (status == ErrorCpu) throw new PlatformNotSupportedException(message);
                throw new DllNotFoundException(message);
            }
            handle.Attach(engine);
            return handle;
        }

        public EngineInterface Interface(EngineHandle engine)
        {
            return *(EngineInterface*)engineInterface(engine.DangerousGetHandle());
        }

        public string EnginePath(EngineHandle engine)
        {
            return Marshal.PtrToStringAnsi(enginePath(engine.DangerousGetHandle()));
        }

        public EngineVariant Variant(EngineHandle engine)
        {
            string name = Marshal.PtrToStringAnsi(engineVariant(engine.DangerousGetHandle()));
            return name == VariantBaseline ? EngineVariant.Baseline : EngineVariant.Avx2;
        }

        public void Unload(IntPtr engine)
        {
            engineUnload(engine);
        }
    }

    /// <summary>
    /// A loaded engine: unloaded when disposed or finalized, and never while a parse holds a
    /// reference to it (SafeHandle counts them).
    /// </summary>
    internal sealed class EngineHandle : SafeHandle
    {
        private readonly HostLibrary host;

        public EngineHandle(HostLibrary host) : base(IntPtr.Zero, true)
        {
            this.host = host;
        }

        public override bool IsInvalid => handle == IntPtr.Zero;

        public void Attach(IntPtr engine)
        {
            SetHandle(engine);
        }

        protected override bool ReleaseHandle()
        {
            host.Unload(handle);
            return true;
        }
    }
}

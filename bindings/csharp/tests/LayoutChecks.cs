// The managed records against the C compiler's layout: the table comes from
// a C program (tests/layout/layout_table.c, which every binding's check
// reads) that prints sizeof and offsetof of every member of the public
// headers; each record of the bindings is found by
// reflection, and every one of its fields (padding included) is matched with
// a C member by name, ignoring case, and compared in offset, size and type.
// A C member without a C# field, a C# field without a C member, or a C#
// record the table does not list fails the check.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;

namespace Zembra.Tests
{
    internal static class LayoutChecks
    {
        private sealed class CField
        {
            public string Name;
            public int Offset;
            public int Size;
            public string Kind;
        }

        private sealed class CStruct
        {
            public string Name;
            public int Size;
            public readonly List<CField> Fields = new List<CField>();
        }

        // The one record the bindings name differently (the C prefix is the
        // namespace here).
        private static readonly Dictionary<string, string> ManagedNames = new Dictionary<string, string>
        {
            { "ZembraCapacities", "ArrayCapacities" },
        };

        // C type class -> the managed field type that matches it.
        private static readonly Dictionary<string, Type> ScalarKinds = new Dictionary<string, Type>
        {
            { "char", typeof(byte) },
            { "uint8", typeof(byte) },
            { "int32", typeof(int) },
            { "uint32", typeof(uint) },
            { "int64", typeof(long) },
            { "uint64", typeof(ulong) },
            { "float32", typeof(float) },
            { "float64", typeof(double) },
            { "pointer", typeof(IntPtr) },
            { "StrView", typeof(StrView) },
        };

        public static void Run(Options options)
        {
            string[] lines = Encoding.ASCII.GetString(Options.Run(options.LayoutTable, ""))
                                 .Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
            var structs = new List<CStruct>();
            var elements = new Dictionary<string, int>();
            var aliases = new Dictionary<string, string[]>();
            foreach (string line in lines)
            {
                string[] f = line.Split(' ');
                switch (f[0])
                {
                    case "struct":
                        structs.Add(new CStruct { Name = f[1], Size = Int(f[2]) });
                        break;
                    case "field":
                        structs.Last().Fields.Add(new CField { Name = f[2], Offset = Int(f[3]), Size = Int(f[4]), Kind = f[5] });
                        break;
                    case "element":
                        elements.Add(f[2], Int(f[3]));
                        break;
                    case "alias":
                        aliases.Add(f[1], f);
                        break;
                }
            }
            Assembly bindings = typeof(Beatmap).Assembly;
            var tableTypes = new HashSet<Type>();

            TestRunner.Check("layout table: every C record is listed whole (members tile its bytes)", () =>
            {
                Expect.True(structs.Count >= 11, "the table lists " + structs.Count + " records");
                foreach (CStruct s in structs)
                {
                    int end = 0;
                    foreach (CField field in s.Fields.OrderBy(x => x.Offset))
                    {
                        Expect.Equal(end, field.Offset, s.Name + "." + field.Name + " starts where the member before it ends");
                        end = field.Offset + field.Size;
                    }
                    Expect.Equal(s.Size, end, s.Name + ": bytes covered by its members");
                }
            });

            foreach (CStruct s in structs)
            {
                string managedName;
                if (!ManagedNames.TryGetValue(s.Name, out managedName)) managedName = s.Name;
                Type type = bindings.GetType("Zembra." + managedName);
                if (type != null) tableTypes.Add(type);
                TestRunner.Check("layout of " + s.Name + " (" + s.Fields.Count + " members) as Zembra." + managedName,
                                 () => CompareStruct(s, type, structs));
            }

            TestRunner.Check("layout: every explicit-layout record of the bindings is in the C table", () =>
            {
                foreach (Type type in bindings.GetTypes())
                {
                    if (type.IsValueType && !type.IsEnum && type.IsPublic && type.IsExplicitLayout)
                    {
                        Expect.True(tableTypes.Contains(type), type.FullName + " has no C counterpart in the table");
                    }
                }
            });

            TestRunner.Check("layout: each array of a parse result has elements of the C element size", () =>
            {
                Expect.Equal(8, elements.Count, "arrays in the table");
                foreach (KeyValuePair<string, int> element in elements)
                {
                    PropertyInfo property = typeof(ParsedBeatmap).GetProperty(element.Key);
                    Expect.True(property != null, "ParsedBeatmap." + element.Key + " exists");
                    Type span = property.PropertyType;
                    Expect.True(span.IsGenericType && span.GetGenericTypeDefinition() == typeof(ReadOnlySpan<>),
                                "ParsedBeatmap." + element.Key + " is a ReadOnlySpan");
                    Type item = span.GetGenericArguments()[0];
                    Expect.Equal(element.Value, Marshal.SizeOf(item), element.Key + " element " + item.Name + " size");
                    Expect.Equal(element.Value, Stride(item), element.Key + " element " + item.Name + " array stride");
                }
            });

            TestRunner.Check("layout: ComboColour and SectionMask have the C size and type", () =>
            {
                Expect.Equal("uint32", aliases["ComboColour"][3], "ComboColour kind in C");
                Expect.Equal(typeof(ReadOnlySpan<uint>), typeof(ParsedBeatmap).GetProperty("ComboColours").PropertyType,
                             "ComboColours span type");
                Expect.Equal(Int(aliases["ComboColour"][2]), sizeof(uint), "ComboColour size");
                Expect.Equal(ScalarKinds[aliases["SectionMask"][3]], Enum.GetUnderlyingType(typeof(Sections)),
                             "Sections underlying type");
                Expect.Equal(Int(aliases["SectionMask"][2]), Marshal.SizeOf(Enum.GetUnderlyingType(typeof(Sections))),
                             "SectionMask size");
            });
        }

        /// <summary>The header's constants that the bindings restate, against a C program that prints them.</summary>
        public static void RunConstants(Options options)
        {
            var header = new Dictionary<string, string>();
            foreach (string line in Encoding.ASCII.GetString(Options.Run(options.ConstantTable, ""))
                                         .Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries))
            {
                string[] f = line.Split(' ');
                if (f[0] == "constant") header.Add(f[1], f[2]);
            }
            var bindings = new Dictionary<string, string>
            {
                { "ZEMBRA_ERROR_SIZE", HostLibrary.ErrorSize.ToString(CultureInfo.InvariantCulture) },
                { "ZEMBRA_OK", HostLibrary.Ok.ToString(CultureInfo.InvariantCulture) },
                { "ZEMBRA_ERROR_CPU", HostLibrary.ErrorCpu.ToString(CultureInfo.InvariantCulture) },
                { "ZEMBRA_ERROR_MEMORY", HostLibrary.ErrorMemory.ToString(CultureInfo.InvariantCulture) },
                { "ZEMBRA_JSON_ONE_LINE", HostLibrary.JsonOneLine.ToString(CultureInfo.InvariantCulture) },
                { "ZEMBRA_VARIANT_BASELINE", HostLibrary.VariantBaseline },
                { "ZEMBRA_VARIANT_AVX2", EngineVariant.Avx2.ToString().ToLowerInvariant() },
            };
            TestRunner.Check("the header's constants that the bindings restate (" + bindings.Count + ")", () =>
            {
                foreach (KeyValuePair<string, string> constant in bindings)
                {
                    Expect.True(header.ContainsKey(constant.Key), constant.Key + " is printed by the C program");
                    Expect.Equal(header[constant.Key], constant.Value, constant.Key);
                }
            });
        }

        private static void CompareStruct(CStruct s, Type type, List<CStruct> structs)
        {
            Expect.True(type != null, "no managed record for " + s.Name);
            Expect.True(type.IsExplicitLayout, type.Name + " has an explicit layout");
            Expect.Equal(s.Size, Marshal.SizeOf(type), type.Name + " Marshal.SizeOf");
            // The engine writes into pinned managed arrays, so the managed stride
            // matters as much as the marshalled size. Pinning also proves the
            // record blittable (GCHandle refuses anything else).
            Expect.Equal(s.Size, Stride(type), type.Name + " stride in a pinned array");

            FieldInfo[] fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            foreach (FieldInfo field in fields)
            {
                Expect.True(s.Fields.Any(c => Same(c.Name, field.Name)),
                            type.Name + "." + field.Name + " has no member in the C record " + s.Name);
            }
            foreach (CField c in s.Fields)
            {
                FieldInfo field = fields.FirstOrDefault(f => Same(c.Name, f.Name));
                string what = s.Name + "." + c.Name;
                Expect.True(field != null, what + " has no field in " + type.Name);
                Expect.Equal(c.Offset, (int)Marshal.OffsetOf(type, field.Name), what + " offset");
                Expect.Equal(c.Size, Marshal.SizeOf(field.FieldType), what + " size");
                Type expected;
                if (c.Kind == "bytes")
                {
                    Expect.Equal(typeof(byte), FixedBufferElement(field), what + " is a fixed byte buffer");
                }
                else if (c.Kind == "struct")
                {
                    Expect.True(structs.Any(t => t.Size == c.Size && (t.Name == field.FieldType.Name)),
                                what + " is a record of the table, not " + field.FieldType.Name);
                }
                else if (ScalarKinds.TryGetValue(c.Kind, out expected))
                {
                    Expect.Equal(expected, field.FieldType, what + " type (C " + c.Kind + ")");
                }
                else
                {
                    throw new CheckFailed(what + ": unknown kind " + c.Kind);
                }
            }
        }

        private static bool Same(string cName, string managedName)
        {
            return string.Equals(cName, managedName, StringComparison.OrdinalIgnoreCase);
        }

        // A fixed buffer is a compiler-made struct holding one element field.
        private static Type FixedBufferElement(FieldInfo field)
        {
            FieldInfo[] inner = field.FieldType.GetFields();
            return field.FieldType.IsNested && inner.Length == 1 && inner[0].Name == "FixedElementField"
                       ? inner[0].FieldType
                       : null;
        }

        // The distance between two elements of a pinned array of the type.
        private static int Stride(Type type)
        {
            Array array = Array.CreateInstance(type, 2);
            GCHandle pin = GCHandle.Alloc(array, GCHandleType.Pinned);
            try
            {
                return (int)((long)Marshal.UnsafeAddrOfPinnedArrayElement(array, 1) -
                             (long)Marshal.UnsafeAddrOfPinnedArrayElement(array, 0));
            }
            finally
            {
                pin.Free();
            }
        }

        private static int Int(string text)
        {
            return int.Parse(text, CultureInfo.InvariantCulture);
        }
    }
}

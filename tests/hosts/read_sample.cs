// SPDX-License-Identifier: MIT
// Reads an ASCII image of three fields and 2 x 2 data lines through P/Invoke.
using System;
using System.Runtime.InteropServices;

static class ReadSample
{
    // The versioned name, which a runtime-only install has ("quor_ascii_image.dll" on Windows).
    [DllImport("libquor_ascii_image.so.1", CallingConvention = CallingConvention.Cdecl)]
    static extern int read_ascii_image([MarshalAs(UnmanagedType.LPStr)] string path, int fieldCount1,
                                       int fieldCount2, int fieldCount3, int extent1, int extent2,
                                       [Out] double[] values);

    static int Main(string[] args)
    {
        var values = new double[3 * 4]; // 1 + 1 + 1 fields, 2 * 2 data lines: plane j is values[j * 4 ..]
        int status = read_ascii_image(args[0], 1, 1, 1, 2, 2, values);
        Console.WriteLine("status {0}, plane 1: {1} {2} {3} {4}", status, values[4], values[5], values[6], values[7]);
        return status == 0 ? 0 : 1;
    }
}

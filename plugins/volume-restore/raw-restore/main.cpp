// Restores a z-stack outside the program: reads raw float32 planes (x fastest, then y, then z), computes the
// widefield point-spread function of the given optics, runs set-up and the given number of iterations, and
// writes the estimate as raw float32 planes of the same layout. Each iteration prints the chi-square of the
// estimate it started from. The output file appears only when every step succeeded.
//
//   volume_restore_raw WIDTH HEIGHT DEPTH ITERATIONS INPUT OUTPUT [name=value ...]
//   names: index, magnification, aperture, wavelength, plane-spacing, pixel-spacing (lengths in metres), and
//   guard-planes: that many planes at each end of the stack are filled after set-up, as the program does
//   around its stacks

#include "XCalculatePSF.h"
#include "XFFTVolume.h"
#include "XSubSpaceDeconvolver.h"
#include "memory/XMemoryManager.h"

#include "foundation/CException.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Arguments {
    std::size_t width = 0, height = 0, depth = 0;
    unsigned long iterations = 0;
    unsigned long guardPlanes = 0;
    std::string input, output;
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "volume_restore_raw: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: volume_restore_raw WIDTH HEIGHT DEPTH ITERATIONS INPUT OUTPUT [name=value ...]\n"
                         "names: index, magnification, aperture, wavelength, plane-spacing, pixel-spacing, guard-planes\n");
    std::exit(2);
}

unsigned long Count(const char* text, const char* what)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value > (1ul << 20))
        Usage(std::string("bad ") + what + ": " + text);
    return value;
}

void SetOptics(XCalculatePSF& optics, const std::string& setting)
{
    const std::map<std::string, double*> names = { { "index", &optics.refractiveIndex },
        { "magnification", &optics.magnification }, { "aperture", &optics.numericalAperture },
        { "wavelength", &optics.wavelength }, { "plane-spacing", &optics.planeSpacing },
        { "pixel-spacing", &optics.pixelSpacing } };
    const std::size_t equals = setting.find('=');
    const auto found = names.find(setting.substr(0, equals));
    if (equals == std::string::npos || found == names.end())
        Usage("unknown setting: " + setting);
    const std::string text = setting.substr(equals + 1);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        Usage("bad value: " + setting);
    *found->second = value;
}

std::vector<float> ReadPlanes(const Arguments& arguments)
{
    const std::size_t count = arguments.width * arguments.height * arguments.depth;
    std::ifstream in(arguments.input, std::ios::binary | std::ios::ate);
    if (!in)
        Usage("cannot read " + arguments.input);
    if (std::size_t(in.tellg()) != count * sizeof(float))
        Usage(arguments.input + " does not hold WIDTH x HEIGHT x DEPTH float32 values");
    std::vector<float> values(count);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(values.data()), std::streamsize(count * sizeof(float)));
    if (!in)
        Usage("cannot read " + arguments.input);
    return values;
}

void Load(XFFTVolume& volume, const std::vector<float>& values)
{
    const std::size_t w = volume.GetLogicalWidth(), h = volume.GetHeight();
    for (std::size_t z = 0; z < volume.GetDepth(); ++z)
        volume.CopyToPlane(values.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));
}

std::vector<float> Unload(const XFFTVolume& volume)
{
    const std::size_t w = volume.GetLogicalWidth(), h = volume.GetHeight();
    std::vector<float> values(w * h * volume.GetDepth());
    for (std::size_t z = 0; z < volume.GetDepth(); ++z)
        volume.CopyFromPlane(values.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));
    return values;
}

// Writes all the bytes; false on any failure.
bool WriteAll(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= std::size_t(written);
    }
    return true;
}

void WritePlanes(const std::string& path, const std::vector<float>& values)
{
    // The partial file's name is known in advance: a link planted there (in a folder others may write to) is
    // refused, never written through.
    const std::string partial = path + ".partial";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        Usage("cannot write " + path + ": " + std::strerror(errno));
    const bool written = WriteAll(fd, reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    if (close(fd) != 0 || !written) {
        std::remove(partial.c_str());
        Usage("cannot write " + path);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        Usage("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
        Usage("too few arguments");
    Arguments arguments;
    arguments.width = Count(argv[1], "width");
    arguments.height = Count(argv[2], "height");
    arguments.depth = Count(argv[3], "depth");
    arguments.iterations = Count(argv[4], "iteration count");
    arguments.input = argv[5];
    arguments.output = argv[6];
    XMemoryManager manager;
    XCalculatePSF optics;
    for (int i = 7; i < argc; ++i) {
        const std::string setting = argv[i];
        if (setting.rfind("guard-planes=", 0) == 0)
            arguments.guardPlanes = Count(setting.c_str() + std::strlen("guard-planes="), "guard plane count");
        else
            SetOptics(optics, setting);
    }
    if (2 * arguments.guardPlanes >= arguments.depth && arguments.guardPlanes > 0)
        Usage("the guard planes leave no data planes");
    const std::vector<float> planes = ReadPlanes(arguments);
    try {
        XFFTVolume image(arguments.width, arguments.height, arguments.depth);
        XFFTVolume psf(arguments.width, arguments.height, arguments.depth);
        XFFTVolume estimate(arguments.width, arguments.height, arguments.depth);
        Load(image, planes);
        psf.Fill(0);
        optics.MakePSF(psf);
        XSubSpaceDeconvolver deconvolver;
        deconvolver.Setup(&image, &psf, &estimate);
        if (arguments.guardPlanes > 0)
            image.InterpolateNewLayers(arguments.guardPlanes);
        for (unsigned long i = 1; i <= arguments.iterations; ++i) {
            deconvolver.Iterate();
            std::printf("iteration %lu chi-square %.9g\n", i, deconvolver.GetChiSquare());
        }
        WritePlanes(arguments.output, Unload(estimate));
    } catch (const CException& failure) {
        std::fprintf(stderr, "volume_restore_raw: the restoration failed with error %ld\n", long(failure.error));
        return 1;
    }
    return 0;
}

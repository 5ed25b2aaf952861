// Scaled pictures: the art resampled once to the physical pixels it lands on,
// on the "Vesk art" thread, then blitted on every paint.
//
// A plain draw resamples the picture through its transform onto the screen
// on every paint. The scaled picture is that same resampling done into a
// transparent image whose top left sits on a whole physical pixel of the
// component: every screen pixel samples the picture at the same place as
// the plain draw, and over a transparent image the blend stores the sample
// itself, so the blit (with the layer's opacity and under the same clip)
// puts down what the plain draw would, to within a level of rounding.
// A picture that only moves or stretches up and down between paints (the
// pushed figure, the squashed castle) is resampled across once, into rows
// as wide as the physical pixels it lands on, and each paint filters only
// between those rows: the renderer's filter mixes across and down
// independently, so the two passes give its sample to within a level. At
// a whole multiple of the design size its columns land one to one on
// physical ones, and its own rows are those rows.
// Whatever turns between paints (a swaying stand, the leg, the ripples and
// the drops) is resampled on every paint: each of its placements shows once.
// Only the parts of the picture that hold anything are sampled, with a
// margin wide enough that the renderer samples nothing but transparent
// pixels wherever the narrower area differs, so only the work is left out:
// most of those pictures are empty. A turned picture at full strength whose
// outermost pixels are transparent is sampled here, the renderer's own way,
// into a scratch that is blitted; any other is drawn the plain way through
// a clip narrowed to those parts. The renderer steps its samples along each
// span it fills, so spans cut elsewhere can sample a 256th of a pixel
// apart: a level on the scenes the tests take.
// Their resting placements are scaled, and the dial at each angle it rests
// at (a few are kept).
// What every paint starts with (the ink, the backdrop, the panel, the
// lettering and the settled room) is composited once into the plate, an
// opaque picture on the same physical pixel grid drawn by the same code, so
// each paint blits one picture where it drew five layers.
#include "scene/ScratchStrips.h"
#include "scene/VeskEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Placements kept per picture: enough for a layer that rests in a few
// poses (the dial at a couple of angles, the leg up and down).
constexpr size_t placementsPerPicture = 4;

// A placement is scaled once it has shown on this many paints. The ripples
// and the sweat move on every other tick, so each of their placements shows
// on two; a layer that rests or only slides keeps its placement for longer.
constexpr std::uint32_t paintsBeforeScaling = 3;

// One pixel of a picture as the four bytes of an ARGB pixel; an RGB
// picture's pixels are opaque.
juce::uint32 pixelAt (const juce::uint8* p, bool opaque) noexcept
{
    if (opaque)
        return 0xff000000u | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[1] << 8) | p[0];

    juce::uint32 argb;
    std::memcpy (&argb, p, sizeof (argb));
    return argb;
}

// Placements that differ by less than this in every term are the same one:
// a vertical move recomputes the horizontal terms with rounding of its own.
bool samePlacement (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept
{
    constexpr float close = 1.0e-5f;
    return std::abs (a.mat00 - b.mat00) < close && std::abs (a.mat01 - b.mat01) < close && std::abs (a.mat02 - b.mat02) < close && std::abs (a.mat10 - b.mat10) < close && std::abs (a.mat11 - b.mat11) < close && std::abs (a.mat12 - b.mat12) < close;
}

// Whether the renderer draws a picture so placed as a plain blit at the
// nearest whole pixels, unfiltered: a placement that turns and stretches it
// by less than 0.2 % and moves it to within an eighth of a pixel of whole
// pixels, tested as the renderer tests it. The plain draw is then as cheap
// as any.
bool rendererBlits (const juce::AffineTransform& placement)
{
    constexpr float tolerance = 0.002f;

    return std::abs (placement.mat01) < tolerance && std::abs (placement.mat10) < tolerance
           && std::abs (placement.mat00 - 1.0f) < tolerance && std::abs (placement.mat11 - 1.0f) < tolerance
           && (((int) (placement.mat02 * 256.0f) | (int) (placement.mat12 * 256.0f)) & 224) == 0;
}

// How far the outline of a picture's content reaches past its pixels, in
// picture pixels. A filtered sample reads the pixels within 1.5 pixels of
// where it falls, and a pixel the clip's edge crosses has its centre within
// 0.71 of its own pixels of the edge: drawn at least 0.3 picture pixels to
// a screen pixel, no pixel near the edge samples anything.
constexpr int contentMargin = 4;
constexpr float smallestContentScale = 0.3f;

// Rows are taken in bands this many high, each band's columns in runs.
constexpr int contentBand = 8;
// Runs closer than this merge into one: fewer edges to fill the clip with.
constexpr int contentGap = 12;

// The parts of a picture that are not transparent, in bands of rows, each
// band's non-transparent runs of columns grown by contentMargin every way.
// The grown rectangles overlap, so their union has no seams.
VeskPictureContent findContent (const juce::Image& picture)
{
    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);

    if (source.pixelFormat != juce::Image::ARGB)
        return { { picture.getBounds().toFloat() }, false };

    const auto shows = [&] (int x, int y) { return source.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0; };
    auto clearRim = true;

    for (int x = 0; x < picture.getWidth(); ++x)
        clearRim = clearRim && ! shows (x, 0) && ! shows (x, picture.getHeight() - 1);

    for (int y = 0; y < picture.getHeight(); ++y)
        clearRim = clearRim && ! shows (0, y) && ! shows (picture.getWidth() - 1, y);

    std::vector<juce::Rectangle<float>> outline;
    std::vector<bool> shown ((size_t) picture.getWidth());

    for (int top = 0; top < picture.getHeight(); top += contentBand)
    {
        const auto bottom = std::min (top + contentBand, picture.getHeight());
        std::fill (shown.begin(), shown.end(), false);

        for (int y = top; y < bottom; ++y)
        {
            const auto* line = source.getLinePointer (y);

            for (int x = 0; x < picture.getWidth(); ++x)
                if (line[x * source.pixelStride + juce::PixelARGB::indexA] != 0)
                    shown[(size_t) x] = true;
        }

        for (int x = 0; x < picture.getWidth();)
        {
            if (! shown[(size_t) x])
            {
                ++x;
                continue;
            }

            auto end = x + 1;

            for (auto gap = 0; end < picture.getWidth() && gap < contentGap; ++end)
                gap = shown[(size_t) end] ? 0 : gap + 1;

            while (! shown[(size_t) end - 1])
                --end;

            outline.emplace_back ((float) (x - contentMargin), (float) (top - contentMargin),
                                  (float) (end - x + 2 * contentMargin), (float) (bottom - top + 2 * contentMargin));
            x = end;
        }
    }

    return { std::move (outline), clearRim };
}

// The parts of a picture that hold anything, as bands of contentBand lines,
// each as wide as the columns its lines show anything in (spanOf (line)).
// Clipped to them, a blit skips most of a picture's transparent pixels,
// which would leave what is under them as it was anyway.
template <typename SpanOf>
juce::RectangleList<int> shownBands (juce::Range<int> lines, SpanOf spanOf)
{
    juce::RectangleList<int> bands;

    for (auto top = lines.getStart(); top < lines.getEnd(); top += contentBand)
    {
        const auto bottom = std::min (top + contentBand, lines.getEnd());
        juce::Range<int> columns;

        for (auto y = top; y < bottom; ++y)
        {
            const auto span = spanOf (y);

            if (! span.isEmpty())
                columns = columns.isEmpty() ? span : columns.getUnionWith (span);
        }

        if (! columns.isEmpty())
            bands.addWithoutMerging ({ columns.getStart(), top, columns.getLength(), bottom - top });
    }

    return bands;
}

// One line between two rows, weight 0..256 towards lower, rounded once as
// the renderer rounds. Rows resampled across keep unrounded channels (256
// times a level, so at most 255 * 256), mixed as
//   (upper * (256 - weight) + lower * weight + 32768) >> 16;
// split into high and low bytes, each half's mix fits 16 bits, which the
// vector units take sixteen at a time:
//   upper * keep + lower * weight = 256 * high + low, where
//   high = upperHigh * keep + lowerHigh * weight, low = upperLow * keep + lowerLow * weight,
// and (256 * high + low + 32768) >> 16 == (high + 128 + (low >> 8)) >> 8,
// whose sum stays below 65536 because the result is at most 255. A
// picture's own rows of bytes (256 times less) mix as
//   (upper * (256 - weight) + lower * weight + 128) >> 8,
// which fits 16 bits as it stands.
template <typename Channel>
void mixRows (juce::uint8* out, const Channel* upper, const Channel* lower, size_t count, juce::uint32 weight) noexcept
{
    using Lanes = juce::uint16 __attribute__ ((vector_size (32)));
    using Bytes = juce::uint8 __attribute__ ((vector_size (16)));
    constexpr size_t lanes = sizeof (Bytes);
    constexpr auto wholeLevels = sizeof (Channel) == 1;

    const auto towards = (juce::uint16) weight, keep = (juce::uint16) (256 - weight);
    const Lanes towardsLanes = towards - Lanes {}, keepLanes = keep - Lanes {};
    size_t i = 0;

    for (; i + lanes <= count; i += lanes)
    {
        Lanes mixed;

        if constexpr (wholeLevels)
        {
            Bytes a, b;
            std::memcpy (&a, upper + i, sizeof (a));
            std::memcpy (&b, lower + i, sizeof (b));
            mixed = (__builtin_convertvector(a, Lanes) * keepLanes + __builtin_convertvector(b, Lanes) * towardsLanes + 128) >> 8;
        }
        else
        {
            Lanes a, b;
            std::memcpy (&a, upper + i, sizeof (a));
            std::memcpy (&b, lower + i, sizeof (b));

            const Lanes high = (a >> 8) * keepLanes + (b >> 8) * towardsLanes;
            const Lanes low = (a & 255) * keepLanes + (b & 255) * towardsLanes;
            mixed = (high + 128 + (low >> 8)) >> 8;
        }

        const Bytes rounded = __builtin_convertvector(mixed, Bytes);
        std::memcpy (out + i, &rounded, sizeof (rounded));
    }

    constexpr auto shift = wholeLevels ? 8u : 16u;

    for (; i < count; ++i)
        out[i] = (juce::uint8) (((juce::uint32) upper[i] * keep + (juce::uint32) lower[i] * towards + (1u << (shift - 1)))
                                >> shift);
}

// The mix is built again for AVX2, which holds all sixteen lanes in one
// register: the same code, the same bits, half the instructions.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
template <typename Channel>
__attribute__ ((target ("avx2"), flatten)) void mixRowsWide (juce::uint8* out, const Channel* upper,
                                                             const Channel* lower, size_t count,
                                                             juce::uint32 weight) noexcept
{
    mixRows (out, upper, lower, count, weight);
}

bool wideMixes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#endif

// The mix for this processor, chosen on first use.
template <typename Channel>
void filterBetweenRows (juce::uint8* out, const Channel* upper, const Channel* lower, size_t count,
                        juce::uint32 weight) noexcept
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    static const auto wide = wideMixes();

    if (wide)
        return mixRowsWide (out, upper, lower, count, weight);
#endif

    mixRows (out, upper, lower, count, weight);
}

// Steps from one end of a span to the other in whole 256ths of a pixel,
// as the renderer steps its samples along a span it fills.
struct SpanStepper
{
    SpanStepper (int from, int to, int steps, int offset) noexcept
        : at (from + offset)
        , numSteps (steps)
        , step ((to - from) / steps)
        , remainder ((to - from) % steps)
    {
        modulo = remainder;

        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }

        modulo -= numSteps;
    }

    int next() noexcept
    {
        const auto here = at;
        modulo += remainder;
        at += step;

        if (modulo > 0)
        {
            modulo -= numSteps;
            ++at;
        }

        return here;
    }

    int at, numSteps, step, remainder, modulo;
};

// The renderer's filtered samples of an ARGB picture along count pixels of
// line y from x, for the pixels to picture transform inverse, into out as
// ARGB pixels. Only samples between four pixels are taken: the caller
// makes sure every other sample, which reads the outermost pixels, would
// be transparent.
void sampleLine (const juce::Image::BitmapData& source, const juce::AffineTransform& inverse, int x, int y, int count,
                 juce::uint8* out) noexcept
{
    auto x1 = (float) x + 0.5f, y1 = (float) y + 0.5f;
    auto x2 = x1 + (float) count, y2 = y1;
    inverse.transformPoints (x1, y1, x2, y2);

    SpanStepper across ((int) (x1 * 256.0f), (int) (x2 * 256.0f), count, -128);
    SpanStepper down ((int) (y1 * 256.0f), (int) (y2 * 256.0f), count, -128);
    const auto lastX = source.width - 1, lastY = source.height - 1;

    for (int i = 0; i < count; ++i, out += 4)
    {
        const auto hiResX = across.next(), hiResY = down.next();
        const auto column = hiResX >> 8, row = hiResY >> 8;

        if (! juce::isPositiveAndBelow (column, lastX) || ! juce::isPositiveAndBelow (row, lastY))
        {
            std::memset (out, 0, 4);
            continue;
        }

        const auto* topLeft = source.getPixelPointer (column, row);
        const auto* bottomLeft = topLeft + source.lineStride;
        juce::uint32 p[4];
        std::memcpy (p + 0, topLeft, 4);
        std::memcpy (p + 1, topLeft + source.pixelStride, 4);
        std::memcpy (p + 2, bottomLeft, 4);
        std::memcpy (p + 3, bottomLeft + source.pixelStride, 4);

        if ((p[0] | p[1] | p[2] | p[3]) == 0)
        {
            std::memset (out, 0, 4);
            continue;
        }

        const auto fx = (juce::uint32) (hiResX & 255), fy = (juce::uint32) (hiResY & 255);
        const juce::uint32 weights[4] = { (256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy };
        const juce::uint8* corners[4] = { topLeft, topLeft + source.pixelStride, bottomLeft,
                                          bottomLeft + source.pixelStride };

        for (int c = 0; c < 4; ++c)
        {
            auto sum = 256u * 128u;

            for (int k = 0; k < 4; ++k)
                sum += weights[k] * corners[k][c];

            out[c] = (juce::uint8) (sum >> 16);
        }
    }
}

// The picture through placement, as the plain draw fills it, into a
// transparent image whose top left sits on a whole physical pixel.
VeskResampledPicture resampleWhole (const juce::Image& picture, const juce::AffineTransform& placement)
{
    const auto exact = picture.getBounds().toFloat().transformedBy (placement);
    const auto bounds = exact.getSmallestIntegerContainer();

    // An opaque picture that lands square on whole pixels covers every
    // pixel of its bounds: it stays opaque, and blits as a copy. Any other
    // keeps the anti-aliased rim of edges that fall between pixels, one
    // pixel more each way.
    const auto opaque = ! picture.hasAlphaChannel() && placement.mat01 == 0.0f && placement.mat10 == 0.0f && exact.toNearestInt().toFloat() == exact;
    const auto covered = opaque ? bounds : bounds.expanded (1);

    juce::Image scaled (opaque ? juce::Image::RGB : juce::Image::ARGB, covered.getWidth(), covered.getHeight(), true);
    {
        juce::Graphics g (scaled);
        g.drawImageTransformed (picture, placement.translated ((float) -covered.getX(), (float) -covered.getY()),
                                false);
    }

    juce::RectangleList<int> shown (covered);

    if (! opaque)
    {
        const juce::Image::BitmapData pixels (scaled, juce::Image::BitmapData::readOnly);
        shown = shownBands ({ 0, covered.getHeight() }, [&] (int y) {
            const auto* line = pixels.getLinePointer (y) + juce::PixelARGB::indexA;
            int first = 0, end = covered.getWidth();

            while (first < end && line[first * pixels.pixelStride] == 0)
                ++first;

            while (end > first && line[(end - 1) * pixels.pixelStride] == 0)
                --end;

            return juce::Range<int> (first, end);
        });
        shown.offsetAll (covered.getPosition());
    }

    return { scaled, covered.getPosition(), {}, 0, 4, {}, shown, {} };
}

// The picture's rows resampled across only (placement has no turn and no
// vertical part), one output pixel per physical column the picture touches:
// each is the renderer's own filter across, unclipped, so the outline's soft
// left and right edges still come from the clip it is drawn through. The
// channels are kept unrounded (256 times a level) so that the filter down
// at paint time rounds once, where the renderer does. An opaque picture's
// rows keep only the three colour channels, in the order an RGB pixel lies
// in memory: filtered down they are opaque lines, blitted as copies.
VeskResampledPicture resampleAcross (const juce::Image& picture, const juce::AffineTransform& placement)
{
    const auto left = placement.mat02, right = placement.mat02 + placement.mat00 * (float) picture.getWidth();
    const auto firstColumn = (int) std::floor (left);
    const auto width = juce::jmax (1, (int) std::ceil (right) - firstColumn);

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const auto opaque = source.pixelFormat == juce::Image::RGB;
    const auto lastColumn = picture.getWidth() - 1;
    const auto inverseScale = 1.0f / placement.mat00, inverseOffset = -placement.mat02 / placement.mat00;

    // Where each column samples and how it mixes, the same for every row.
    std::vector<int> low ((size_t) width), high ((size_t) width);
    std::vector<juce::uint32> weight ((size_t) width);

    for (int x = 0; x < width; ++x)
    {
        const auto hiRes = (int) ((inverseScale * ((float) (firstColumn + x) + 0.5f) + inverseOffset) * 256.0f) - 128;
        low[(size_t) x] = juce::jlimit (0, lastColumn, hiRes >> 8) * source.pixelStride;
        high[(size_t) x] = juce::jlimit (0, lastColumn, (hiRes >> 8) + 1) * source.pixelStride;
        weight[(size_t) x] = (juce::uint32) (hiRes & 255);
    }

    const auto channels = opaque ? 3 : 4;
    auto spans = std::make_shared<std::vector<juce::Range<int>>> ((size_t) picture.getHeight());

    // Columns that land one to one on whole physical columns sample their own
    // pixel at full weight: the rows across are the picture's own.
    auto ownColumns = width == picture.getWidth();

    for (int x = 0; ownColumns && x < width; ++x)
        ownColumns = low[(size_t) x] == x * source.pixelStride && weight[(size_t) x] == 0;

    if (ownColumns)
    {
        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const auto* line = source.getLinePointer (y);
            int first = 0, end = width;

            while (! opaque && first < end && pixelAt (line + first * source.pixelStride, false) == 0)
                ++first;

            while (! opaque && end > first && pixelAt (line + (end - 1) * source.pixelStride, false) == 0)
                --end;

            (*spans)[(size_t) y] = juce::Range<int> (first, end);
        }

        return { {}, { firstColumn, 0 }, {}, width, channels, std::move (spans), {}, picture };
    }

    // The bit position in an ARGB value of each channel, in the order the
    // rows keep them.
    int shifts[4] = { 0, 8, 16, 24 };

    if (opaque)
    {
        shifts[juce::PixelRGB::indexR] = 16;
        shifts[juce::PixelRGB::indexG] = 8;
        shifts[juce::PixelRGB::indexB] = 0;
    }

    auto rows = std::make_shared<std::vector<juce::uint16>> ((size_t) width * (size_t) picture.getHeight()
                                                             * (size_t) channels);
    auto* out = rows->data();

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        const auto* line = source.getLinePointer (y);
        int first = width, last = 0;

        for (int x = 0; x < width; ++x)
        {
            const auto a = pixelAt (line + low[(size_t) x], opaque), b = pixelAt (line + high[(size_t) x], opaque);
            const auto w = weight[(size_t) x];

            for (int c = 0; c < channels; ++c)
                *out++ = (juce::uint16) (((a >> shifts[c]) & 255) * (256 - w) + ((b >> shifts[c]) & 255) * w);

            // Premultiplied: a pixel is transparent only when all of it is 0.
            if ((a != 0 && w < 256) || (b != 0 && w > 0))
            {
                first = std::min (first, x);
                last = x + 1;
            }
        }

        (*spans)[(size_t) y] = first < last ? juce::Range<int> (first, last) : juce::Range<int>();
    }

    return { {}, { firstColumn, 0 }, std::move (rows), width, channels, std::move (spans), {}, {} };
}
}

VeskEditor::ScaledPicture& VeskEditor::scaledPlacement (float physicalScale, const juce::String& name,
                                                        const juce::AffineTransform& placement)
{
    keepGeometry (physicalScale);

    auto& placements = scaledPictures[name];
    auto found = std::find_if (placements.begin(), placements.end(),
                               [&] (const ScaledPicture& p) { return samePlacement (p.toPhysical, placement); });

    if (found == placements.end())
    {
        if (placements.size() >= placementsPerPicture)
        {
            // The longest unused placement makes room; a scaling on its way
            // for it finds no place and is dropped.
            placements.erase (std::min_element (placements.begin(), placements.end(),
                                                [] (const ScaledPicture& a, const ScaledPicture& b) { return a.lastUse < b.lastUse; }));
        }

        ScaledPicture fresh;
        fresh.toPhysical = placement;
        fresh.firstUse = paintCount;
        placements.push_back (fresh);
        found = placements.end() - 1;
    }

    found->lastUse = paintCount;
    return *found;
}

bool VeskEditor::drawScaled (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                             juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    if (! useScaledPictures)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto placement = pictureToPhysical (picture, area, toComponent, physicalScale);

    auto& found = scaledPlacement (physicalScale, name, placement);

    if (found.image.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);

        // Back to physical pixels, where the picture was scaled.
        if (physicalScale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

        g.reduceClipRegion (found.shown);
        g.drawImageAt (found.image, found.origin.x, found.origin.y);
        return true;
    }

    requestScaled (name, picture, found, false);

    return false;
}

void VeskEditor::requestScaled (const juce::String& name, const juce::Image& picture, ScaledPicture& entry,
                                bool acrossOnly)
{
    // A placement that moves on within a frame or two (a ripple growing,
    // the dial turning under the mouse) would be scaled for nothing.
    if (entry.requested || paintCount - entry.firstUse + 1 < paintsBeforeScaling)
        return;

    entry.requested = true;
    ++scaledPending;

    const juce::Component::SafePointer<VeskEditor> editor (this);
    const auto epoch = scaledEpoch;
    const auto requestedIn = epoch->load();
    const auto placement = entry.toPhysical;

    artPool.addJob ([editor, epoch, requestedIn, name, picture, placement, acrossOnly] {
        // A resize since the request makes the work useless.
        if (epoch->load() != requestedIn)
            return;

        const auto made = acrossOnly ? resampleAcross (picture, placement) : resampleWhole (picture, placement);

        juce::MessageManager::callAsync ([editor, requestedIn, name, placement, made] {
            auto* owner = editor.getComponent();

            if (owner == nullptr || owner->scaledEpoch->load() != requestedIn)
                return;

            --owner->scaledPending;

            for (auto& p : owner->scaledPictures[name])
            {
                if (p.toPhysical == placement)
                {
                    static_cast<VeskResampledPicture&> (p) = made;
                }
            }
        });
    });
}

bool VeskEditor::drawSlid (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                           juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    // Only for a picture moved or stretched up and down (and scaled across
    // by any amount): the pushed figure and the squashed castle.
    if (! useScaledPictures)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto placement = pictureToPhysical (picture, area, toComponent, physicalScale);

    if (placement.mat01 != 0.0f || placement.mat10 != 0.0f || ! (placement.mat00 > 0.0f) || ! (placement.mat11 > 0.5f))
        return false;

    if (rendererBlits (placement))
        return false;

    // The rows resampled across once, on the art thread.
    const auto across = juce::AffineTransform (placement.mat00, 0.0f, placement.mat02, 0.0f, 1.0f, 0.0f);
    const auto rowsName = name + " rows";
    auto& found = scaledPlacement (physicalScale, rowsName, across);

    if (found.fineRows == nullptr && ! found.wholeRows.isValid())
    {
        requestScaled (rowsName, picture, found, true);

        return false;
    }

    const auto rows = found.fineRows;
    const auto wholeRows = found.wholeRows;
    const auto spans = found.fineSpans;
    const auto left = found.origin.x, rowsWidth = found.fineWidth, channels = found.fineChannels;

    juce::Graphics::ScopedSaveState saved (g);

    // In physical pixels, where the rows were resampled.
    if (physicalScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

    // Each line is the renderer's own filtered sample of the picture: for a
    // pixel at y it reads the picture at the inverse of y + 0.5, in 1/256
    // pixel steps, and mixes the two rows around it, rounding once. Across,
    // the rows already land on whole pixels.
    const auto inverse = placement.inverted();
    const auto lastRow = picture.getHeight() - 1;

    struct LineSample
    {
        int upper, lower;
        juce::uint32 weight;
    };

    const auto sampleFor = [&] (int y) {
        const auto hiRes = (int) ((inverse.mat11 * ((float) y + 0.5f) + inverse.mat12) * 256.0f) - 128;
        const auto low = hiRes >> 8;
        return LineSample { juce::jlimit (0, lastRow, low), juce::jlimit (0, lastRow, low + 1),
                            (juce::uint32) (hiRes & 255) };
    };

    // The columns a line's two rows show anything in, on the physical grid.
    const auto shownIn = [&] (const LineSample& sample) {
        const auto upper = (*spans)[(size_t) sample.upper], lower = (*spans)[(size_t) sample.lower];
        const auto both = upper.isEmpty() ? lower : lower.isEmpty() ? upper
                                                                    : upper.getUnionWith (lower);
        return both + left;
    };

    const auto clip = g.getClipBounds();
    const auto top = placement.mat12, bottom = placement.mat12 + placement.mat11 * (float) picture.getHeight();
    const auto clipColumns = juce::Range<int> (left, left + rowsWidth)
                                 .getIntersectionWith ({ clip.getX(), clip.getRight() });
    const auto clipLines = juce::Range<int> ((int) std::floor (top), (int) std::ceil (bottom))
                               .getIntersectionWith ({ clip.getY(), clip.getBottom() });

    // Transparent pixels leave what is under them as it is: only the box
    // around what the picture shows inside the clip is filtered and blitted.
    juce::Range<int> columns, lines;

    for (int y = clipLines.getStart(); y < clipLines.getEnd(); ++y)
    {
        const auto shown = shownIn (sampleFor (y)).getIntersectionWith (clipColumns);

        if (shown.isEmpty())
            continue;

        columns = columns.isEmpty() ? shown : columns.getUnionWith (shown);
        lines = lines.isEmpty() ? juce::Range<int> (y, y + 1) : lines.withEnd (y + 1);
    }

    if (columns.isEmpty() || lines.isEmpty())
        return true;

    g.reduceClipRegion (shownBands (lines, [&] (int y) { return shownIn (sampleFor (y)).getIntersectionWith (columns); }));

    // Clipped to the same outline the plain draw fills, so its soft edges
    // come out the same; a box a pixel inside the outline every way has
    // none to cut.
    const auto outlineArea = picture.getBounds().toFloat().transformedBy (placement);

    if (! (columns.getStart() >= (int) std::ceil (outlineArea.getX()) + 1
           && columns.getEnd() <= (int) std::floor (outlineArea.getRight()) - 1
           && lines.getStart() >= (int) std::ceil (outlineArea.getY()) + 1
           && lines.getEnd() <= (int) std::floor (outlineArea.getBottom()) - 1))
    {
        juce::Path outline;
        outline.addRectangle (picture.getBounds().toFloat());
        g.reduceClipRegion (outline, placement);
    }

    // Opaque rows filter into an opaque scratch, which blits as a copy. Every
    // pixel of an opaque picture's rows shows, so none of its lines has the
    // cleared margins below, which would be black there. Three bytes a pixel
    // is the cheapest source the renderer has for an ARGB frame: it sets
    // each pixel from them, where it blends even an opaque ARGB pixel, at
    // about 1.6 times the cost.
    const auto lineBytes = (size_t) columns.getLength() * (size_t) channels;
    const auto rowStride = (size_t) rowsWidth * (size_t) channels;
    std::optional<juce::Image::BitmapData> ownRows;

    if (rows == nullptr)
        ownRows.emplace (wholeRows, juce::Image::BitmapData::readOnly);

    vesk::scene::blitInStrips (g, channels == 3 ? opaqueSlideScratch : slideScratch,
                               channels == 3 ? juce::Image::RGB : juce::Image::ARGB, columns, lines,
                               [&] (juce::uint8* out, int y) {
                                   const auto sample = sampleFor (y);
                                   const auto shown = shownIn (sample).getIntersectionWith (columns);

                                   if (shown.isEmpty())
                                   {
                                       std::memset (out, 0, lineBytes);
                                       return;
                                   }

                                   const auto before = (size_t) (shown.getStart() - columns.getStart()) * (size_t) channels;
                                   const auto count = (size_t) shown.getLength() * (size_t) channels;
                                   std::memset (out, 0, before);
                                   std::memset (out + before + count, 0, lineBytes - before - count);

                                   const auto firstChannel = (size_t) (shown.getStart() - left) * (size_t) channels;

                                   if (rows == nullptr)
                                       filterBetweenRows (out + before, ownRows->getLinePointer (sample.upper) + firstChannel,
                                                          ownRows->getLinePointer (sample.lower) + firstChannel, count,
                                                          sample.weight);
                                   else
                                       filterBetweenRows (out + before,
                                                          rows->data() + (size_t) sample.upper * rowStride + firstChannel,
                                                          rows->data() + (size_t) sample.lower * rowStride + firstChannel, count,
                                                          sample.weight);
                               });

    return true;
}

void VeskEditor::keepGeometry (float physicalScale)
{
    const auto geometry = designToComponent().followedBy (juce::AffineTransform::scale (physicalScale));

    if (geometry != scaledGeometry)
    {
        dropScaledPictures();
        scaledGeometry = geometry;
    }
}

juce::Rectangle<int> VeskEditor::opaqueCover (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                                              juce::AffineTransform transform, juce::Rectangle<int> clip) const
{
    if (! useScaledPictures)
        return {};

    // drawPicture draws from the decoded picture of warmScale at this density
    // (or the same picture again, the plain way): only that one is known.
    const auto pixelScale = std::sqrt (std::abs (transform.getDeterminant())) * skin.pixelScale (g);
    const auto warm = warmImages.find (name);

    if (artScaleIndex (pixelScale) != warmScale || warm == warmImages.end() || ! warm->second.isValid()
        || warm->second.hasAlphaChannel())
        return {};

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto placement = pictureToPhysical (warm->second, area, transform.followedBy (designToComponent()),
                                              physicalScale);

    if (placement.mat01 != 0.0f || placement.mat10 != 0.0f)
        return {};

    // A pixel wholly inside the picture's outline takes its sample at full
    // strength, and an opaque sample replaces what was under it. The outline
    // is filled in 256ths of a pixel after its corners have been through
    // the transform in floats: a pixel whose edge an outline's edge only
    // touches may come out a 256th short, so those are left to the plate.
    const auto shown = warm->second.getBounds()
                           .toFloat()
                           .transformedBy (placement)
                           .getIntersection (clip.toFloat() * physicalScale);
    const auto left = (int) std::ceil (shown.getX()) + 1, top = (int) std::ceil (shown.getY()) + 1;
    const auto right = (int) std::floor (shown.getRight()) - 1, bottom = (int) std::floor (shown.getBottom()) - 1;

    return right > left && bottom > top ? juce::Rectangle<int> (left, top, right - left, bottom - top)
                                        : juce::Rectangle<int>();
}

bool VeskEditor::drawPlate (juce::Graphics& g, juce::Rectangle<int> covered)
{
    if (! useScaledPictures)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    keepGeometry (physicalScale);

    // The backdrop reaches to the component's edges, beyond the art.
    const auto size = (getLocalBounds().toFloat() * physicalScale).getSmallestIntegerContainer();

    if (! plate.isValid() || plateLevel != level || plate.getBounds() != size.withZeroOrigin())
    {
        // Made the way every paint draws these layers, into an opaque
        // picture on the same pixel grid: the same pixels, with one blit
        // left for each paint instead of five layers.
        plate = juce::Image (juce::Image::RGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()),
                             false);
        plateLevel = level;

        juce::Graphics plateGraphics (plate);
        plateGraphics.addTransform (juce::AffineTransform::scale (physicalScale));
        drawRestingBase (plateGraphics);
    }

    juce::Graphics::ScopedSaveState saved (g);

    if (physicalScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

    // What a later layer replaces whole need not be put down first.
    if (! covered.isEmpty())
        g.excludeClipRegion (covered);

    // Only the part inside the clip: the renderer works out which of the
    // blitted picture's pixels the clip leaves, line by line over all of it.
    const auto shown = g.getClipBounds().getIntersection (plate.getBounds());

    if (! shown.isEmpty())
        g.drawImageAt (plate.getClippedImage (shown), shown.getX(), shown.getY());
    return true;
}

juce::AffineTransform VeskEditor::pictureToPhysical (const juce::Image& picture, juce::Rectangle<float> area,
                                                     const juce::AffineTransform& toComponent, float physicalScale)
{
    return juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
        .getTransformToFit (picture.getBounds().toFloat(), area)
        .followedBy (toComponent)
        .followedBy (juce::AffineTransform::scale (physicalScale));
}

const VeskPictureContent* VeskEditor::contentOf (const juce::String& name, const juce::Image& picture,
                                                 const juce::AffineTransform& physical)
{
    // The least a picture pixel is stretched to in screen pixels, or less:
    // the determinant over the largest stretch, bounded by all four terms.
    const auto spread = std::hypot (std::hypot (physical.mat00, physical.mat01), std::hypot (physical.mat10, physical.mat11));

    if (! (std::abs (physical.getDeterminant()) >= smallestContentScale * spread))
        return nullptr;

    auto found = pictureContents.find (name);

    if (found == pictureContents.end())
        found = pictureContents.emplace (name, findContent (picture)).first;

    return &found->second;
}

void VeskEditor::clipToContent (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                                juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    if (! useScaledPictures)
        return;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physical = pictureToPhysical (picture, area, toComponent, physicalScale);
    const auto* content = contentOf (name, picture, physical);

    if (content == nullptr)
        return;

    // Each part turned onto the physical pixels and taken whole pixels wide
    // and high: a list of upright rectangles narrows the clip without the
    // edge table a turned outline would need on every paint, and only adds
    // pixels the outline left out, which sample transparent pixels too.
    juce::RectangleList<int> parts;

    for (const auto& part : content->parts)
        parts.add (part.transformedBy (physical).getSmallestIntegerContainer());

    if (physicalScale == 1.0f)
        g.reduceClipRegion (parts);
    else
        g.reduceClipRegion (parts.toPath(), juce::AffineTransform::scale (1.0f / physicalScale));
}

bool VeskEditor::drawTurned (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                             juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    if (! useScaledPictures || picture.getFormat() != juce::Image::ARGB)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physical = pictureToPhysical (picture, area, toComponent, physicalScale);
    const auto* content = contentOf (name, picture, physical);

    // Samples that read the outermost pixels are where the renderer clamps
    // or filters one way only, and the outline it clips to cuts pixels in
    // part: with those pixels all transparent, every sample there and
    // beyond is transparent too, which leaves what is under it as it was.
    if (content == nullptr || ! content->clearRim || physical.isSingularity() || rendererBlits (physical))
        return false;

    juce::Graphics::ScopedSaveState saved (g);

    // In physical pixels, where the samples are taken.
    if (physicalScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

    const auto clip = g.getClipBounds();

    // The columns each line of the clip has any part on.
    const auto firstLine = clip.getY();
    std::vector<juce::Range<int>> spans ((size_t) juce::jmax (0, clip.getHeight()));

    for (const auto& part : content->parts)
    {
        const auto box = part.transformedBy (physical).getSmallestIntegerContainer().getIntersection (clip);

        for (auto y = box.getY(); y < box.getBottom(); ++y)
        {
            auto& span = spans[(size_t) (y - firstLine)];
            span = span.isEmpty() ? box.getHorizontalRange() : span.getUnionWith (box.getHorizontalRange());
        }
    }

    const auto lines = [&] {
        juce::Range<int> shown;

        for (auto y = clip.getY(); y < clip.getBottom(); ++y)
            if (! spans[(size_t) (y - firstLine)].isEmpty())
                shown = shown.isEmpty() ? juce::Range<int> (y, y + 1) : shown.withEnd (y + 1);

        return shown;
    }();

    if (lines.isEmpty())
        return true;

    const auto spanOf = [&] (int y) { return spans[(size_t) (y - firstLine)]; };
    const auto bands = shownBands (lines, spanOf);
    const auto columns = bands.getBounds().getHorizontalRange();
    g.reduceClipRegion (bands);

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const auto inverse = physical.inverted();
    const auto lineBytes = (size_t) columns.getLength() * 4;

    vesk::scene::blitInStrips (g, turnScratch, juce::Image::ARGB, columns, lines, [&] (juce::uint8* out, int y) {
        const auto span = spanOf (y);
        std::memset (out, 0, lineBytes);

        if (! span.isEmpty())
            sampleLine (source, inverse, span.getStart(), y, span.getLength(),
                        out + (size_t) (span.getStart() - columns.getStart()) * 4);
    });

    return true;
}

void VeskEditor::dropScaledPictures()
{
    pictureContents.clear();
    plate = {};
    scaledPictures.clear();
    scaledEpoch->fetch_add (1);
    scaledPending = 0;
}

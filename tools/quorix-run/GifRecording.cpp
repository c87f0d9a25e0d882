#include "GifRecording.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// GIF delays are hundredths of a second: 2, 2, 1 makes three ticks 5/100 s.
int TickDelay(long tick)
{
    return tick % 3 == 2 ? 1 : 2;
}

// The largest delay a frame can carry; a picture that stays longer is written
// again as the next frame, so the run keeps its length.
constexpr int MAX_DELAY = 0xFFFF;

int WriteToOutput(GifFileType* file, const GifByteType* bytes, int count)
{
    FILE* stream = static_cast<COutputFile*>(file->UserData)->Stream();
    return static_cast<int>(fwrite(bytes, 1, static_cast<size_t>(count), stream));
}

// The first count colours of the palette, as giflib takes them.
ColorMapObject* MakeColourMap(const CellPalette& palette, int count)
{
    GifColorType colours[CELL_COLOURS];
    for (int i = 0; i < count; ++i) {
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    return GifMakeMapObject(count, colours);
}

} // namespace

CGifRecording::~CGifRecording()
{
    if (m_File) {
        int error = 0;
        EGifCloseFile(m_File, &error);
    }
}

std::string CGifRecording::Open(const char* path, const CellPalette& palette)
{
    m_Palette = palette;
    // Through a stream of its own, so that a recording cut short replaces no
    // earlier file.
    if (!m_Output.Open(path)) {
        return strerror(errno);
    }
    int error = 0;
    m_File = EGifOpen(&m_Output, WriteToOutput, &error);
    if (!m_File) {
        m_Output.Discard();
        return GifErrorString(error);
    }
    EGifSetGifVersion(m_File, true);
    ColorMapObject* colours = MakeColourMap(m_Palette, 2);
    if (!colours) {
        return GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // Played in a loop, as a recording of a game is watched.
    const uint8_t loop[] = {1, 0, 0};
    if (EGifPutScreenDesc(m_File, PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, colours) == GIF_ERROR ||
        EGifPutExtensionLeader(m_File, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(m_File, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(m_File, sizeof(loop), loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(m_File) == GIF_ERROR) {
        m_Error = m_File->Error;
    }
    GifFreeMapObject(colours);
    return m_Error ? GifErrorString(m_Error) : std::string();
}

void CGifRecording::AddTick(const CMachine& machine, long tick)
{
    AddTick(CellsOf(machine), tick);
}

void CGifRecording::AddTick(const DisplayCells& cells, long tick)
{
    // Most ticks leave the display as it was; the picture is drawn only when
    // the cells or the mode changed, and compared, since hidden cells of the
    // 64 x 32 mode do not show.
    const bool same = m_Pending && cells == m_LastCells;
    if (!same) {
        m_LastCells = cells;
        DrawDisplay(cells, m_Picture.data());
    }
    const int delay = TickDelay(tick);
    if (m_Pending && (same || m_Picture == m_LastPicture) && m_PendingDelay + delay <= MAX_DELAY) {
        m_PendingDelay += delay;
        return;
    }
    WritePending();
    if (!same) {
        m_LastPicture.swap(m_Picture);
    }
    m_Pending = true;
    m_PendingDelay = delay;
}

void CGifRecording::WritePending()
{
    if (!m_Pending || m_Error) {
        return;
    }
    GraphicsControlBlock control = {DISPOSAL_UNSPECIFIED, false, m_PendingDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const bool plane2 =
        std::any_of(m_LastPicture.begin(), m_LastPicture.end(), [](uint8_t colour) { return colour > 1; });
    ColorMapObject* colours = plane2 ? MakeColourMap(m_Palette, CELL_COLOURS) : nullptr;
    if (plane2 && !colours) {
        m_Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return;
    }
    // giflib keeps a copy of the last frame's table and, at a frame without
    // one, forgets it without freeing it.
    if (!colours && m_File->Image.ColorMap) {
        GifFreeMapObject(m_File->Image.ColorMap);
        m_File->Image.ColorMap = nullptr;
    }
    const bool started = EGifPutExtension(m_File, GRAPHICS_EXT_FUNC_CODE, sizeof(extension), extension) != GIF_ERROR &&
                         EGifPutImageDesc(m_File, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, false, colours) != GIF_ERROR;
    if (colours) {
        GifFreeMapObject(colours);
    }
    if (!started) {
        m_Error = m_File->Error;
        return;
    }
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        if (EGifPutLine(m_File, m_LastPicture.data() + static_cast<size_t>(y) * PICTURE_WIDTH, PICTURE_WIDTH) ==
            GIF_ERROR) {
            m_Error = m_File->Error;
            return;
        }
    }
}

std::string CGifRecording::Finish()
{
    if (!m_File) {
        return "not open";
    }
    WritePending();
    m_Pending = false;
    int error = 0;
    const bool closed = EGifCloseFile(m_File, &error) == GIF_OK;
    m_File = nullptr;
    if (!m_Error && !closed) {
        m_Error = error;
    }
    if (m_Error) {
        m_Output.Discard();
    } else if (!m_Output.Commit()) {
        m_Error = E_GIF_ERR_CLOSE_FAILED;
    }
    return m_Error ? GifErrorString(m_Error) : std::string();
}

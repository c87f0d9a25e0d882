#include "GifRecording.h"

#include <gif_lib.h>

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

} // namespace

CGifRecording::~CGifRecording()
{
    if (m_File) {
        int error = 0;
        EGifCloseFile(m_File, &error);
    }
}

std::string CGifRecording::Open(const char* path, Rgb background, Rgb pixel)
{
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
    const GifColorType colours[] = {{background.red, background.green, background.blue},
                                    {pixel.red, pixel.green, pixel.blue}};
    ColorMapObject* palette = GifMakeMapObject(2, colours);
    if (!palette) {
        return GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // Played in a loop, as a recording of a game is watched.
    const uint8_t loop[] = {1, 0, 0};
    if (EGifPutScreenDesc(m_File, PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, palette) == GIF_ERROR ||
        EGifPutExtensionLeader(m_File, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(m_File, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(m_File, sizeof(loop), loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(m_File) == GIF_ERROR) {
        m_Error = m_File->Error;
    }
    GifFreeMapObject(palette);
    return m_Error ? GifErrorString(m_Error) : std::string();
}

void CGifRecording::AddTick(const CMachine& machine, long tick)
{
    // Most ticks leave the display as it was; the picture is drawn only when
    // the cells or the mode changed, and compared, since hidden cells of the
    // 64 x 32 mode do not show.
    uint8_t cells[DISPLAY_SIZE];
    for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
        for (int column = 0; column < DISPLAY_WIDTH; ++column) {
            cells[row * DISPLAY_WIDTH + column] = machine.DisplayCell(column, row);
        }
    }
    const bool same = m_Pending && machine.m_ExtendedMode == m_LastExtendedMode &&
                      memcmp(cells, m_LastDisplay, sizeof(m_LastDisplay)) == 0;
    if (!same) {
        m_LastExtendedMode = machine.m_ExtendedMode;
        memcpy(m_LastDisplay, cells, sizeof(m_LastDisplay));
        DrawDisplay(machine, m_Picture.data());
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
    if (EGifPutExtension(m_File, GRAPHICS_EXT_FUNC_CODE, sizeof(extension), extension) == GIF_ERROR ||
        EGifPutImageDesc(m_File, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, false, nullptr) == GIF_ERROR) {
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

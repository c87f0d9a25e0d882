"""Opens ALSA's default playback device in this process's environment, as Wine's ALSA driver
does, and prints its type ("NULL" for the null device) or the error."""
import ctypes
import sys

SND_PCM_STREAM_PLAYBACK = 0
SND_PCM_NONBLOCK = 1

alsa = ctypes.CDLL("libasound.so.2")
alsa.snd_pcm_type_name.restype = ctypes.c_char_p
pcm = ctypes.c_void_p()
result = alsa.snd_pcm_open(ctypes.byref(pcm), b"default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)
if result < 0:
    print("default playback device: error %d" % result)
    sys.exit(1)
print("default playback device: %s" % alsa.snd_pcm_type_name(alsa.snd_pcm_type(pcm)).decode())
alsa.snd_pcm_close(pcm)

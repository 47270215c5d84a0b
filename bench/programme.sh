# Sourced by the bench scripts: the music-like programme they render (two detuned chords, a bass
# line and noise bursts), made by ffmpeg.

# SECONDS FILE [RATE [CHANNELS]]: the programme at RATE (48 kHz) in CHANNELS (2; 1 keeps the
# left side), in the container FILE's name gives: 24-bit WAV and AIFF, 16-bit FLAC.
programme() {
    local left="0.2*sin(2*PI*220*t)+0.15*sin(2*PI*277*t+sin(3*t))+0.2*sin(2*PI*55*t)*gt(mod(t,0.5),0.25)"
    local right="0.2*sin(2*PI*330*t)+0.15*sin(2*PI*415*t)+0.2*sin(2*PI*55*t)*gt(mod(t,0.5),0.25)"
    local burst="0.3*(random(0)-0.5)*lt(mod(t,0.25),0.01)"
    local expr="$left+$burst|$right+$burst"
    [ "${4:-2}" -eq 1 ] && expr="$left+$burst"
    local codec
    case "$2" in
        *.aiff) codec=(-c:a pcm_s24be) ;;
        *.flac) codec=(-c:a flac -sample_fmt s16) ;;
        *) codec=(-c:a pcm_s24le) ;;
    esac
    ffmpeg -v error -y -f lavfi -i "aevalsrc='$expr':s=${3:-48000}:d=$1" "${codec[@]}" "$2"
}

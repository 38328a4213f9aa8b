"""Every clip name the pet page can ask for, and what each clip shows.

A clip is either a loop of one scene (a state's look, optionally with the flow glow) or a one-shot
clip from one scene to another. The names follow the pet page's rules: loops are named after the
state's loop clip, transitions after the states themselves.
"""

STATES = [
    "idle", "coding", "coding-music", "browsing", "chatting", "writing", "reading",
    "reading-music", "work-chat", "video-call", "music", "idle-music", "writing-music",
    "sleeping", "social", "entertainment", "email",
]

MUSIC_VARIANTS = {
    "coding-music": "coding",
    "idle-music": "idle",
    "writing-music": "writing",
    "reading-music": "reading",
}

BREAK_LOOPS = ["break-stretching", "break-pace", "break-water"]
TIRED_LOOP = "browsing-tired"
TIRING_STATES = ["browsing", "chatting", "work-chat"]


def base_state(state):
    return MUSIC_VARIANTS.get(state, state)


def loop_clip_for(state):
    if state in ("chatting", "work-chat"):
        return "chat"
    if state == "music":
        return "idle"
    return state


def transition_chain(a, b):
    if a == b:
        return []
    if base_state(a) == base_state(b):
        return [f"{a}-to-{b}"]
    chain = []
    if a in MUSIC_VARIANTS:
        chain.append(f"{a}-to-{base_state(a)}")
    chain.append(f"{base_state(a)}-to-{base_state(b)}")
    if b in MUSIC_VARIANTS:
        chain.append(f"{base_state(b)}-to-{b}")
    return chain


class Clip:
    """One clip: `start` and `end` are scenes (a loop's are equal); `glow` and `end_glow` say whether
    the flow glow shows at the start and at the end."""

    def __init__(self, name, start, end=None, glow=False, end_glow=None, kind=None):
        self.name = name
        self.start = start
        self.end = end if end is not None else start
        self.glow = glow
        self.end_glow = glow if end_glow is None else end_glow
        self.kind = kind or ("loop" if end is None else "transition")

    @property
    def loops(self):
        return self.kind == "loop"


def all_clips():
    """Returns {name: Clip} for every clip that one animal needs."""
    clips = {}

    def add(clip):
        clips.setdefault(clip.name, clip)

    for state in STATES:
        add(Clip(loop_clip_for(state), loop_clip_for(state)))
    for name in BREAK_LOOPS + [TIRED_LOOP, "dragging", "overuse"]:
        add(Clip(name, name))
    add(Clip("hello", "idle", kind="hello"))
    add(Clip("hatching", "idle", kind="hatching"))

    # Every chain between two states, and the clip played when a state "changes" to itself.
    for a in STATES:
        for b in STATES:
            names = transition_chain(a, b) or [f"{a}-to-{b}"]
            for name in names:
                src, dst = name.split("-to-", 1) if name.count("-to-") == 1 else (a, b)
                add(Clip(name, loop_clip_for(src), loop_clip_for(dst)))

    for state in TIRING_STATES:
        loop = loop_clip_for(state)
        add(Clip(f"{loop}-to-tired", loop, TIRED_LOOP))
    for loop in BREAK_LOOPS:
        add(Clip(f"idle-to-{loop}", "idle", loop))

    # Flow: any state whose base is in the user's flow list may flow, so every base has its flow
    # clips, and every music variant its own.
    for state in STATES:
        base = base_state(state)
        add(Clip(f"{base}-flow", loop_clip_for(base), glow=True))
        add(Clip(f"{base}-to-flow", loop_clip_for(base), loop_clip_for(base), glow=False, end_glow=True))
    for variant, base in MUSIC_VARIANTS.items():
        add(Clip(f"{variant}-flow", variant, glow=True))
        add(Clip(f"{variant}-to-flow", variant, variant, glow=False, end_glow=True))
        add(Clip(f"{base}-flow-to-{variant}-flow", base, variant, glow=True))
        add(Clip(f"{variant}-flow-to-{base}-flow", variant, base, glow=True))
    return clips

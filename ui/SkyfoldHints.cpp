#include "SkyfoldHints.h"

namespace skyfold::ui
{

namespace pid = dsp::pid;

const std::array<HintRow, numHints> kSkyfoldHints{{
    {pid::preset, u8"Factory preset. Moving any control afterwards switches to Custom.",
     u8"ファクトリープリセット。その後つまみを動かすと Custom に切り替わります。"},
    {"act:bypass", u8"Bypasses the upmix. The stereo input passes through unchanged.",
     u8"アップミックスをバイパスします。ステレオ入力がそのまま通ります。"},
    {"act:detail", u8"Shows or hides the separation, LFE, stem and compatibility controls.",
     u8"分離・LFE・ステム・互換性のコントロールの表示／非表示を切り替えます。"},
    {"act:a", u8"Recall the A setting.", u8"A の設定を呼び出します。"},
    {"act:b", u8"Recall the B setting.", u8"B の設定を呼び出します。"},
    {"act:copy", u8"Copy the current setting to the other slot.",
     u8"現在の設定をもう一方のスロットにコピーします。"},
    {"act:lang", u8"Switch the guide and the tooltips between English and Japanese.",
     u8"説明とツールチップの言語を英語／日本語で切り替えます。"},
    {"act:guide", u8"Turn the control guide on or off.",
     u8"コントロール説明の表示をオン／オフします。"},
    {pid::monitor,
     u8"What the plug-in listens to while you work: the bed this instance has (7.1.2, 7.1.4, "
     u8"5.1 ...), the ITU downmix, the exact source, or the binaural headphone monitor.",
     u8"作業中に聴く信号を選びます：このインスタンスのベッド（7.1.2、7.1.4、5.1 など）、"
     u8"ITU ダウンミックス、ソースそのもの、またはバイノーラルのヘッドホンモニター。"},
    {pid::kill, u8"KILL: mutes every output, the bed and the stems alike, with a 10 ms fade.",
     u8"KILL：ベッドもステムも、すべての出力を 10 ms のフェードでミュートします。"},
    {pid::outputGain,
     u8"Output, -24 to +12 dB: level of the bed and of every aux output, "
     u8"applied after the safety clip at full scale. Default 0 dB.",
     u8"Output、-24〜+12 dB：ベッドとすべての AUX 出力のレベルです。"
     u8"フルスケールのセーフティクリップの後でかかります。初期値は 0 dB。"},
    {pid::compatibility,
     u8"Downmix compatibility: the fold the bed is balanced for. BROAD (default) folds the rear "
     u8"heights at 0.707, EXACT at 0.5; the front pair compensates either way, so the 2.0 fold "
     u8"returns the source.",
     u8"ダウンミックス互換性：ベッドをどのフォールドに合わせるかを選びます。BROAD（初期値）は"
     u8"リアハイトを 0.707、EXACT は 0.5 でフォールドします。どちらでもフロントペアが補正するので、"
     u8"2.0 フォールドはソースに戻ります。"},
    {pid::phaseLock,
     u8"PHASE LOCK: while the correlation of the 2.0 fold is below 0.4, Surround, Off-Phase and "
     u8"Width are held at 0.35x (-9.1 dB) to keep the fold mono-safe. Off by default.",
     u8"PHASE LOCK：2.0 フォールドの相関が 0.4 を下回る間、Surround、Off-Phase、Width を "
     u8"0.35 倍（-9.1 dB）に抑え、フォールドのモノ互換性を守ります。初期値はオフ。"},
    {pid::centerMode,
     u8"Centre channel: MUSIC (default) leaves C empty and keeps the phantom centre, DISCRETE "
     u8"sends the direct mid to C at 0.707, COMPOSITE at 0.354. L and R give up exactly what C "
     u8"takes.",
     u8"センターチャンネル：MUSIC（初期値）は C を使わずファントムセンターを保ち、DISCRETE は"
     u8"ダイレクトのミッドを 0.707 で、COMPOSITE は 0.354 で C に送ります。L と R は C が受け取った"
     u8"分だけ正確に減ります。"},
    {pid::dropVox,
     u8"DROP VOX: takes the centred lead vocal out of the height ambience by keeping only its "
     u8"side signal, (L - R) / 2, there. The front of the bed is not touched. Off by default.",
     u8"DROP VOX：ハイトのアンビエンスをサイド成分 (L - R) / 2 だけにして、中央定位のリード"
     u8"ボーカルをハイトから外します。ベッドのフロントには影響しません。初期値はオフ。"},
    {pid::directWidth,
     u8"Width of the direct sound, 0-100 %: the direct side signal (L - R) / 2 goes to the side "
     u8"surrounds in opposite polarity. Default 25 %.",
     u8"ダイレクト音の幅、0〜100 %：ダイレクトのサイド成分 (L - R) / 2 を逆相でサイドサラウンドへ"
     u8"送ります。初期値 25 %。"},
    {pid::onPhase,
     u8"On-Phase, 0-100 %: lifts the direct sound (without its centre share) into the heights in "
     u8"phase, at 0.707 into the front heights and 0.5 into the rear heights. Default 0 %.",
     u8"On-Phase、0〜100 %：ダイレクト音（センター分を除く）を同相でハイトへ持ち上げます。"
     u8"フロントハイトへ 0.707、リアハイトへ 0.5。初期値 0 %。"},
    {pid::offPhase,
     u8"Off-Phase, 0-100 %: level of the diffused ambience in the front heights; the rear "
     u8"heights follow it through Height Rear. Default 35 %.",
     u8"Off-Phase、0〜100 %：フロントハイトに送る拡散アンビエンスのレベル。リアハイトは "
     u8"Height Rear を介してこれに従います。初期値 35 %。"},
    {pid::heightRear,
     u8"Height Rear, 0-100 %: level of the rear heights relative to the front heights. "
     u8"Default 70 %.",
     u8"Height Rear、0〜100 %：フロントハイトに対するリアハイトのレベル。初期値 70 %。"},
    {pid::heightHighCut,
     u8"Height H-Cut, 2-20 kHz: 12 dB/oct low-pass on the four height channels, 12 kHz at "
     u8"mid-travel; at 20 kHz it is off. Default 16 kHz.",
     u8"Height H-Cut、2〜20 kHz：4 つのハイトチャンネルにかかる 12 dB/oct のローパス。つまみの"
     u8"中央が 12 kHz で、20 kHz ではオフになります。初期値 16 kHz。"},
    {pid::rearHighCut,
     u8"Rear H-Cut, 2-20 kHz: 12 dB/oct low-pass on the rear surrounds, 12 kHz at mid-travel; "
     u8"at 20 kHz it is off. Default 16 kHz.",
     u8"Rear H-Cut、2〜20 kHz：リアサラウンドにかかる 12 dB/oct のローパス。つまみの中央が "
     u8"12 kHz で、20 kHz ではオフになります。初期値 16 kHz。"},
    {pid::rearLevel,
     u8"Rear, 0-100 %: level of the rear surrounds relative to the side surrounds. Default 70 %.",
     u8"Rear、0〜100 %：サイドサラウンドに対するリアサラウンドのレベル。初期値 70 %。"},
    {pid::surroundLevel,
     u8"Surround, 0-100 %: ambience level of the side surrounds, which the rears follow. The "
     u8"feed levels set the balance between the channels; the total ambience power stays the "
     u8"same. Default 75 %.",
     u8"Surround、0〜100 %：サイドサラウンドのアンビエンスレベルで、リアもこれに従います。"
     u8"各フィードのレベルはチャンネル間のバランスを決め、アンビエンス全体のパワーは変わりません。"
     u8"初期値 75 %。"},
    {pid::ambienceLevel,
     u8"Ambience, 0-150 %: level of the extracted ambience in the surrounds and heights. The "
     u8"front pair gives back what the ambience takes, so the fold-down stays on the source. "
     u8"Default 100 %.",
     u8"Ambience、0〜150 %：サラウンドとハイトに送る抽出アンビエンスのレベル。アンビエンスが"
     u8"持っていった分はフロントペアが返すので、フォールドダウンはソースのままです。初期値 100 "
     u8"%。"},
    {pid::separation,
     u8"Separation, 0-100 %: how much of the source is extracted as ambience. The amount "
     u8"follows the stereo width of the source (28 % of the setting for mono material, up to the "
     u8"full setting for wide material) and falls back on transients. Default 40 %.",
     u8"Separation、0〜100 %：ソースのうちアンビエンスとして抽出する量。ソースのステレオ幅に"
     u8"応じて変わり（モノラル素材では設定値の 28 %、広い素材では設定値そのもの）、"
     u8"トランジェントでは引き戻されます。初期値 40 %。"},
    {pid::transientSens,
     u8"Transient, 0-100 %: how strongly attacks pull the extraction back, so that up to 97 % "
     u8"of a transient stays in the front. Default 60 %.",
     u8"Transient、0〜100 %：アタックが抽出をどれだけ引き戻すか。トランジェントの最大 97 % が"
     u8"フロントに残ります。初期値 60 %。"},
    {pid::decorrelation,
     u8"Diffusion, 0-100 %: depth of the eight allpass decorrelators (11-67 ms chains, "
     u8"coefficient 0.15-0.75); higher sounds wider and softer. Default 65 %.",
     u8"Diffusion、0〜100 %：8 つのオールパス・デコリレーター（11〜67 ms のチェーン、係数 "
     u8"0.15〜0.75）の深さ。上げるほど広く柔らかくなります。初期値 65 %。"},
    {pid::microPunch,
     u8"Micro Punch, 0-100 % (0 % = off): lifts the attacks of the front L / C / R by up to "
     u8"+2.0 dB. A 3 ms and a 60 ms peak follower find the transient, the lift rises in 2 ms and "
     u8"falls in 60 ms, and a 500 ms average takes it back out, so attacks get sharper while the "
     u8"overall level stays put. On the same transients the ambience is ducked by up to 2.0 dB "
     u8"and the front gives the ducked energy back, so the 2.0 fold stays exact. The Low Anchor "
     u8"band and the LFE are never lifted.",
     u8"Micro Punch、0〜100 %（0 % = オフ）：フロントの L / C / R のアタックを最大 +2.0 dB "
     u8"持ち上げます。3 ms と 60 ms のピークフォロワーでトランジェントを検出し、リフトは 2 ms で"
     u8"立ち上がって 60 ms で戻ります。500 ms の平均がリフトを差し引くので、アタックだけが鋭くなり"
     u8"全体のレベルは変わりません。同じトランジェントでアンビエンスを最大 2.0 dB ダッキングし、"
     u8"その分はフロントが返すため 2.0 フォールドは正確なままです。Low Anchor の帯域と LFE は"
     u8"持ち上げません。"},
    {pid::hfCoherent,
     u8"HF COHERENT (on by default): above the HF Cut corner the side and rear surrounds carry "
     u8"the dry ambience instead of the diffused one. A 24 dB/oct Butterworth low-pass keeps the "
     u8"diffusion below the corner, and the dry part is the ambience minus its own matched "
     u8"low-pass, so the top octave stays coherent and in phase and the fold shows no comb "
     u8"filtering. The heights stay diffused. Switching crossfades over 20 ms.",
     u8"HF COHERENT（初期値オン）：HF Cut の周波数より上では、サイドとリアのサラウンドが"
     u8"拡散したアンビエンスではなくドライのアンビエンスを受け持ちます。24 dB/oct の"
     u8"バターワース・ローパスで拡散をカットより下に限定し、ドライ側は同じ特性のローパスを"
     u8"差し引いた成分なので、最上域はコヒーレントで位相がそろい、フォールドにコムフィルターが"
     u8"出ません。ハイトは拡散のままです。切り替えは 20 ms でクロスフェードします。"},
    {pid::hfCut,
     u8"HF Cut, 4-6 kHz (default 5 kHz): the corner of HF COHERENT. Below it the side and rear "
     u8"surrounds are diffused, above it they carry the dry ambience. Matched 4th-order "
     u8"(24 dB/oct) Butterworth low-passes split the diffused feed and the dry ambience at the "
     u8"same corner, so the two halves meet without a gap. No effect while HF COHERENT is off.",
     u8"HF Cut、4〜6 kHz（初期値 5 kHz）：HF COHERENT のカット周波数。これより下ではサイドと"
     u8"リアのサラウンドが拡散され、上ではドライのアンビエンスになります。拡散側とドライ側を同じ "
     u8"4 次（24 dB/oct）バターワース・ローパスで分けるので、両者は同じ周波数で隙間なく"
     u8"つながります。HF COHERENT がオフのときは効きません。"},
    {pid::binauralComp,
     u8"Binaural Comp, OFF or 0.1-3.0 dB (default 2.0 dB): a presence lift on the side and rear "
     u8"surrounds, a peaking filter at 7.75 kHz with Q 1.9, that gives back the brilliance a "
     u8"binaural render takes from the lateral channels. The front pair returns the same amount, "
     u8"so the 2.0 fold does not change. Below 0.05 dB it reads OFF and the signal passes "
     u8"untouched.",
     u8"Binaural Comp、OFF または 0.1〜3.0 dB（初期値 2.0 dB）：サイドとリアのサラウンドに"
     u8"かける 7.75 kHz、Q 1.9 のピーキングフィルターで、バイノーラルレンダリングで側方"
     u8"チャンネルから失われる明るさを補います。同じ量をフロントペアが返すので、2.0 フォールドは"
     u8"変わりません。0.05 dB 未満では OFF と表示され、信号はそのまま通ります。"},
    {pid::midProtect,
     u8"Mid Protect, 0-100 % (0 % = off): keeps the mid core in front. In the surround and the "
     u8"height ambience the mid signal loses its 250 Hz - 2.5 kHz core band (12 dB/oct edges) "
     u8"and the rest of the mid is halved at 100 %, while the side signal passes untouched; the "
     u8"heights also keep only their air above 3 kHz (12 dB/oct). What leaves the ambience "
     u8"returns through the front pair, so the fold stays exact.",
     u8"Mid Protect、0〜100 %（0 % = オフ）：ミッドの芯をフロントに残します。サラウンドとハイトの"
     u8"アンビエンスでは、ミッド成分から 250 Hz〜2.5 kHz のコア帯域（12 dB/oct の肩）を取り除き、"
     u8"100 % で残りのミッドを半分にします。サイド成分はそのまま通ります。ハイトはさらに 3 kHz "
     u8"より上の空気感だけを残します（12 dB/oct）。アンビエンスから外れた分はフロントペアに"
     u8"戻るので、フォールドは正確なままです。"},
    {pid::lowAnchor,
     u8"Low Anchor: OFF or 80-300 Hz (200 Hz is the reference start; typing \"on\" lands on "
     u8"200 Hz). In detail: a Linkwitz-Riley 4th-order (LR4, 24 dB/oct) crossover splits the "
     u8"stereo input. The low band goes straight to the front L / R (or L / C / R) - it never "
     u8"enters the analysis, the decorrelator or the ambience - and only the high band above the "
     u8"corner is upmixed. LP4 + HP4 is an all-pass (flat magnitude, in phase at the corner, 0 "
     u8"samples of latency), so the 2.0 fold recombines without a notch. OFF = the LR4 is "
     u8"bypassed completely and the classic chain stays bit-identical.",
     u8"Low Anchor：OFF または 80〜300 Hz（200 Hz が基準の開始点。「on」と入力すると 200 Hz に"
     u8"なります）。詳細：リンクウィッツ・ライリー 4 次（LR4、24 dB/oct）のクロスオーバーで"
     u8"ステレオ入力を分割します。低域はそのままフロントの L / R（または L / C / R）へ送られ、"
     u8"解析・デコリレーター・アンビエンスには一切入りません。アップミックスされるのはカット"
     u8"周波数より上の高域だけです。LP4 + HP4 はオールパス（振幅フラット、カット周波数で同相、"
     u8"レイテンシー 0 サンプル）なので、2.0 フォールドはノッチなしで元に戻ります。OFF では LR4 "
     u8"を完全にバイパスし、従来のチェーンとビット単位で同一です。"},
    {pid::anchorTrim,
     u8"Anchor Trim, -3 to +3 dB: level of the Low Anchor low band only (the high band is never "
     u8"touched). The VARNO reference setting is +1.5 dB.",
     u8"Anchor Trim、-3〜+3 dB：Low Anchor の低域だけのレベル（高域には一切触れません）。"
     u8"『VARNO』の基準設定は +1.5 dB です。"},
    {pid::anchorTarget,
     u8"Anchor Target: where the Low Anchor band plays. L / R (default) keeps it in the front "
     u8"pair; L / C / R also sends its mono sum to the centre at 0.354 (-9 dB), and the front "
     u8"pair gives that share back, so the fold is unchanged. Switching crossfades over 20 ms.",
     u8"Anchor Target：Low Anchor の低域を鳴らす場所。L / R（初期値）はフロントペアに残し、"
     u8"L / C / R ではそのモノ和を 0.354（-9 dB）でセンターにも送ります。その分はフロントペアが"
     u8"返すので、フォールドは変わりません。切り替えは 20 ms でクロスフェードします。"},
    {pid::anchorMono,
     u8"ANCHOR MONO (off by default): below 80 Hz both sides of the Low Anchor band become their "
     u8"mean, above 80 Hz each side keeps its own. The 80 Hz split is a 4th-order Linkwitz-Riley "
     u8"pair, so the band's sum is unchanged and only the stereo spread of the deep bass goes. "
     u8"Switching crossfades over 20 ms.",
     u8"ANCHOR MONO（初期値オフ）：80 Hz より下では Low Anchor 帯域の左右を平均にし、80 Hz "
     u8"より上は左右それぞれを保ちます。80 Hz の分割は 4 次リンクウィッツ・ライリーなので帯域の"
     u8"和は変わらず、最低域のステレオの広がりだけがなくなります。切り替えは 20 ms で"
     u8"クロスフェードします。"},
    {pid::anchorLfe,
     u8"ANCHOR LFE (off by default, needs Low Anchor on): the LFE is fed from the anchor band "
     u8"instead of the LFE Mode send, through the LFE low-pass (LFE LPF, LFE slope) at the LFE "
     u8"Gain, so a receiver's bass management never sums two copies of the bass. The anchor band "
     u8"stays in the front as well. Switching crossfades over 20 ms.",
     u8"ANCHOR LFE（初期値オフ、Low Anchor がオンのときのみ）：LFE を LFE Mode のセンドでは"
     u8"なくアンカー帯域から、LFE ローパス（LFE LPF、LFE スロープ）と LFE Gain を通して作ります。"
     u8"レシーバーのベースマネジメントが低音を二重に足すことはありません。アンカー帯域は"
     u8"フロントにも残ります。切り替えは 20 ms でクロスフェードします。"},
    {pid::anchorStem,
     u8"Anchor Stem: the stem the Low Anchor band belongs to. DIRECT (default): the band is part "
     u8"of the direct stem, so when COMPLEMENTARY sends that stem to the Direct / Lead output "
     u8"the band leaves the bed with it; BED: the band stays in the bed's front pair in every "
     u8"stem mode. A centre anchor (L / C / R) always stays in the bed. Switching crossfades "
     u8"over 20 ms.",
     u8"Anchor Stem：Low Anchor の帯域をどのステムに含めるか。DIRECT（初期値）ではダイレクト"
     u8"ステムの一部となり、COMPLEMENTARY でそのステムを Direct / Lead 出力へ送るときは一緒に"
     u8"ベッドから外れます。BED ではどのステムモードでもベッドのフロントペアに残ります。"
     u8"センターへのアンカー（L / C / R）は常にベッドに残ります。切り替えは 20 ms で"
     u8"クロスフェードします。"},
    {pid::binauralGuard,
     u8"Binaural Guard, 0-100 %: the binaural headphone render of the full bed is compared live "
     u8"with the same head model fed by the source alone. When the correlation or the 4 kHz-up "
     u8"band drifts past the threshold, the diffusion depth of all eight immersive feeds is "
     u8"pulled back automatically. 0 % = off. Dolby Atmos binaural render mode: L / R / C and "
     u8"Direct = Off, the ambience channels (surrounds, rears, heights) = Near.",
     u8"Binaural Guard、0〜100 %：ベッド全体のバイノーラル・ヘッドホンレンダリングを、同じ頭部"
     u8"モデルにソースだけを入れたものとリアルタイムで比較します。相関または 4 kHz 以上の帯域が"
     u8"しきい値を超えてずれると、8 つのイマーシブフィードすべての拡散の深さを自動的に引き"
     u8"戻します。0 % = オフ。Dolby Atmos バイノーラル・レンダーモード：L / R / C と Direct = "
     u8"Off、アンビエンスチャンネル（サラウンド、リア、ハイト）= Near。"},
    {pid::decoPrecision,
     u8"Deco Precision, 0-100 % (0 % = off, exactly the classic chain): blends a micro "
     u8"diffusion with delays under 2 ms into all eight immersive feeds in place of the long "
     u8"11-67 ms allpass chains, and lets transients bypass it towards the dry signal. Between "
     u8"300 Hz and 2 kHz the diffusion depth falls to 0.30x at 100 % (band depth 1 - 0.7 x the "
     u8"setting), so voices and instruments stay focused. Smoothed over 30 ms.",
     u8"Deco Precision、0〜100 %（0 % = オフ、従来のチェーンと完全に同一）：8 つのイマーシブ"
     u8"フィードすべてで、11〜67 ms の長いオールパスチェーンの代わりに 2 ms 未満のディレイによる"
     u8"マイクロ拡散をブレンドし、トランジェントはドライ信号側へバイパスさせます。300 Hz〜2 kHz "
     u8"では 100 % で拡散の深さが 0.30 倍になり（バンドデプス 1 - 0.7 × 設定値）、声や楽器の"
     u8"焦点がぼやけません。30 ms で平滑化されます。"},
    {pid::lfeMode,
     u8"OFF is the default and what every preset opens with: no LFE, the bed keeps the whole "
     u8"band. PARALLEL SEND: the low band goes to the LFE as an extra send and stays in the bed, "
     u8"so a 2.0 fold still returns the bass; the send starts at -10 dB because the band is "
     u8"heard twice in a binaural or bass-managed playback (BASS SUM reads it). BASS SPLIT: the "
     u8"band moves out of the bed into the LFE (bass-managed replay only - every 2.0 fold drops "
     u8"the LFE).",
     u8"OFF が初期値で、すべてのプリセットもこの状態で開きます：LFE なし、ベッドが全帯域を"
     u8"保ちます。PARALLEL SEND：低域を追加のセンドとして LFE へ送り、ベッドにも残すので、2.0 "
     u8"フォールドでも低音は戻ります。バイノーラルやベースマネジメント再生では帯域が二重に"
     u8"聞こえるため、センドは -10 dB から始まります（BASS SUM で確認できます）。BASS SPLIT："
     u8"帯域をベッドから LFE へ移します（ベースマネジメント再生専用。2.0 フォールドはどれも LFE "
     u8"を落とします）。"},
    {pid::lfeLpf,
     u8"LFE LPF, 40-120 Hz: corner of the LFE low-pass and of the BASS SPLIT high-pass. "
     u8"Default 80 Hz.",
     u8"LFE LPF、40〜120 Hz：LFE ローパスと BASS SPLIT ハイパスのカット周波数。初期値 80 Hz。"},
    {pid::lfeSlope,
     u8"Slope of the LFE filters: 12 DB/OCT, one 2nd-order section, or 24 DB/OCT (default), a "
     u8"4th-order Linkwitz-Riley.",
     u8"LFE フィルターのスロープ：12 DB/OCT は 2 次 1 段、24 DB/OCT（初期値）は 4 次"
     u8"リンクウィッツ・ライリーです。"},
    {pid::lfeGain,
     u8"LFE Gain, -24 to +6 dB (default -10 dB): level of the LFE channel. "
     u8"The LFE takes the sum of the left and right low-passed signal (LFE LPF, LFE slope), so a "
     u8"centred bass arrives 6 dB hotter before this gain; the -10 dB default keeps a PARALLEL "
     u8"SEND from doubling the bass in a binaural or bass-managed replay (BASS SUM reads the "
     u8"result). With ANCHOR LFE the anchor band feeds the LFE at the same gain. Changes are "
     u8"smoothed over 20 ms.",
     u8"LFE Gain、-24〜+6 dB（初期値 -10 dB）：LFE チャンネルのレベル。LFE は左右の"
     u8"ローパス信号（LFE LPF、LFE スロープ）の和なので、中央定位の低音はこのゲインの前で 6 dB "
     u8"大きくなります。初期値の -10 dB は、バイノーラルやベースマネジメント再生で PARALLEL SEND "
     u8"が低音を二重にしないための値です（結果は BASS SUM で読めます）。ANCHOR LFE では"
     u8"アンカー帯域が同じゲインで LFE に入ります。変化は 20 ms で平滑化されます。"},
    {pid::lfePhase,
     u8"LFE Phase, -180 to +180 deg: phase of the LFE at the LFE LPF corner, set by a "
     u8"first-order allpass; ±180 deg inverts the polarity. Default 0 deg.",
     u8"LFE Phase、-180〜+180 deg：LFE LPF のカット周波数における LFE の位相を 1 次オールパスで"
     u8"設定します。±180 deg で極性が反転します。初期値 0 deg。"},
    {pid::verticalLfeExclude,
     u8"VERTICAL LFE EXCLUDE (on by default): a 110 Hz, 24 dB/oct high-pass on everything the "
     u8"heights receive, so no low end reaches the height speakers.",
     u8"VERTICAL LFE EXCLUDE（初期値オン）：ハイトに送るすべての信号に 110 Hz、24 dB/oct の"
     u8"ハイパスをかけ、ハイトスピーカーに低域が届かないようにします。"},
    {pid::downmixIncludeLfe,
     u8"DOWNMIX LFE: adds the LFE at half level (-6 dB) to the ITU downmix monitor and to the "
     u8"downmix QC. Off by default.",
     u8"DOWNMIX LFE：ITU ダウンミックスのモニターとダウンミックス QC に LFE を半分のレベル"
     u8"（-6 dB）で加えます。初期値はオフ。"},
    {pid::stemMode,
     u8"FULL BED (default, and what every preset opens with): the bed carries everything, the "
     u8"aux outputs stay silent. COMPLEMENTARY: the excluded stems leave the bed and arrive on "
     u8"the aux outputs - only use it when the host really returns AUX 2-4, or the main output "
     u8"is missing them. The editor warns while a stem is excluded.",
     u8"FULL BED（初期値。すべてのプリセットもこの状態で開きます）：ベッドがすべてを含み、AUX "
     u8"出力は無音です。COMPLEMENTARY：除外したステムがベッドから外れて AUX 出力に出ます。"
     u8"ホストが AUX 2〜4 を実際に受け取るときだけ使ってください。そうでないとメイン出力から"
     u8"それらが欠けます。ステムを除外している間はエディターが警告します。"},
    {pid::excludeDirect,
     u8"DIRECT (on by default): in COMPLEMENTARY stem mode the direct stem (front direct sound, "
     u8"centre, width and on-phase heights) leaves the bed for the Direct / Lead output. No "
     u8"effect with FULL BED.",
     u8"DIRECT（初期値オン）：COMPLEMENTARY のステムモードで、ダイレクトステム（フロントの"
     u8"ダイレクト音、センター、幅、On-Phase のハイト）をベッドから外し Direct / Lead 出力へ"
     u8"送ります。FULL BED では効きません。"},
    {pid::excludeAmbience,
     u8"AMBIENCE (on by default): in COMPLEMENTARY stem mode the ambience stem (the front's "
     u8"ambience share and all eight immersive feeds) leaves the bed for the Ambience / Height "
     u8"output. No effect with FULL BED.",
     u8"AMBIENCE（初期値オン）：COMPLEMENTARY のステムモードで、アンビエンスステム（フロントの"
     u8"アンビエンス分と 8 つのイマーシブフィードすべて）をベッドから外し Ambience / Height "
     u8"出力へ送ります。FULL BED では効きません。"},
    {pid::excludeLfe,
     u8"LFE (on by default): in COMPLEMENTARY stem mode the LFE leaves the bed for the LFE "
     u8"output. No effect with FULL BED.",
     u8"LFE（初期値オン）：COMPLEMENTARY のステムモードで、LFE をベッドから外し LFE 出力へ"
     u8"送ります。FULL BED では効きません。"},
    {pid::auxDirectTrim,
     u8"Direct Trim, -24 to +6 dB: level of the Direct / Lead stem. The bed "
     u8"gives up the stem at the same level, so bed plus aux stays at unity. Default 0 dB.",
     u8"Direct Trim、-24〜+6 dB：Direct / Lead ステムのレベル。ベッドは同じ"
     u8"レベルでステムを差し引くので、ベッドと AUX の和はユニティのままです。初期値 0 dB。"},
    {pid::auxAmbienceTrim,
     u8"Amb Trim, -24 to +6 dB: level of the Ambience / Height stem. The "
     u8"bed gives up the stem at the same level, so bed plus aux stays at unity. Default 0 dB.",
     u8"Amb Trim、-24〜+6 dB：Ambience / Height ステムのレベル。ベッドは同じ"
     u8"レベルでステムを差し引くので、ベッドと AUX の和はユニティのままです。初期値 0 dB。"},
    {pid::auxLfeTrim,
     u8"LFE Trim, -24 to +6 dB: level of the LFE stem. The bed gives up "
     u8"the stem at the same level, so bed plus aux stays at unity. Default 0 dB.",
     u8"LFE Trim、-24〜+6 dB：LFE ステムのレベル。ベッドは同じレベルでステムを"
     u8"差し引くので、ベッドと AUX の和はユニティのままです。初期値 0 dB。"},
}};

bool hintFor(const juce::String& id, juce::String& english, juce::String& japanese)
{
    for (const auto& row : kSkyfoldHints)
    {
        if (id == row.id)
        {
            english = juce::String::fromUTF8(row.english);
            japanese = juce::String::fromUTF8(row.japanese);
            return true;
        }
    }
    return false;
}

bool& guideJapanese()
{
    static bool japanese = false;
    return japanese;
}

} // namespace skyfold::ui

// Japanese formats of the message pairs, readable (UTF-8). The build makes a
// Shift-JIS (CP932) copy of this file (cmake/cp932.cmake) that defines the
// names of msgjp.h; compiled as it is, this file defines their UTF-8 twins,
// used when the locale's codeset is UTF-8.
#include "support/msgjp.h"

#ifndef VOK_JP_CP932
namespace utf8 {
#endif

// Banner and usage text
const char jpBanner[] = "#%s:%s(%c):%s: ==== ナンバープレース パズル ======== by Tolven-ard ==\n";
// Each usage line ends in a newline of its own, unlike most message texts below.
const char jpUsage1[] = "行列のサイズが 3 から 5 までのナンバープレース パズルを解くプログラムです\n";
// One %s, printed before the file-name and option part of the form line.
const char jpUsage3[] = "形式  : %s [ファイル名] [/オプション ...]\n";
const char jpUsage4[] = " ファイル名:問題データファイル。\n";
const char jpUsage5[] = "・オプション。括弧内は省略値。\n";
const char jpUsage6[] = "   /R[d]   : Redundancy chk;無くてもよいデータの有無をチェック。(d:深さ)\n";
const char jpUsage7[] = "   /P      : Pilot;解答にいたるまでのまでの途中の1手1手を出力。\n";
const char jpUsage8[] = "   /Tl[/f] : Timeout;制限時間(秒)。\n";
// Two %d: the default time limit in seconds, then the default interval in seconds between progress
// messages.
const char jpUsage9[] = "             l:制限時間(%d秒), f:経過MSGの表示頻度(%d秒毎)。\n";
const char jpUsage10[] = "   /Yx,/Nx : 次の様なオプションが Yes か No か を指定する。\n";
const char jpUsage11[] = "      x:p  : データファイルの内容を出力する.(/Yp)\n";
const char jpUsage12[] = "      x:s  : 問題データを整列する.(/Ns)\n";
// One %s, then two %d printed back to back right after the data file name's "#".
const char jpUsage13[] = "  (例)  : %s vokdata.#%d%d /p;\n";
const char jpUsage14[] = "・データ形式 : n x n の行列を指定します。(n=3,4,5)\n";
const char jpUsage15[] = "  (例1)        # 例題 19。3x3\n";
const char jpUsage22[] = "  (例2)        # 例題 20。4x4\n";
const char jpUsage30[] = "             .空白行は無視されます、最初が '#' はコメント行です。\n";
const char jpUsage31[] = "             .3 x 3 の場合１行に全データを連続数字列として指定する形式もOKです\n";
const char jpUsage32[] = "             .ファイルには複数の問題データを書けます。\n";
// As with the other option lines, the value in parentheses is the default.
const char jpHelpM[] = "   /Mn     : 問題に必要な最少のデータ数。(18)\n";
const char jpHelpK[] = "   /K      : Keep going;読めない問題があっても次の問題に進む。\n";
const char jpHelpJ[] = "   /J[n]   : n 個のスレッドで解く。(1) /J だけはプロセッサの数。\n";
const char jpHelpOc[] = "   /Oc     : 盤面の代わりに CSV のレコードを出力する。\n";
const char jpHelpOj[] = "   /Oj     : 盤面の代わりに JSON Lines のレコードを出力する。\n";
// One string literal that spans two output lines through an embedded newline; its second line is
// indented to line up with the option texts.
const char jpHelpG[] = "   /G[n][/l[/b[/s]]][m|r] : 問題を n 個作る(1)。l:レベル(0:任意,1-5), b:ブロックの大きさ(3,4,5),\n             s:対称性(0:なし,1-5), m/r:最小まで取り除く/レベルまで取り除く。\n";
const char jpHelpS[] = "   /Sseed  : /G の乱数の種。(時計から)\n";
const char jpHelpE[] = "   /E      : 途中の1手1手を、盤面の代わりに理由つきの1行で出力する。\n";
const char jpHelpStdin[] = "   -       : 問題データを標準入力から読む。\n";
const char jpHelpHelp[] = "   --help  : この説明を出力する。\n";
const char jpHelpVersion[] = "   --version : 版数を出力する。\n";

// Run control
const char jpNoFileName[] = "問題データファイル名を指定して下さい";
// Two %d: the number of questions solved, then the number of questions.
const char jpSummary[] = "結果: %d 問 成功 ( %d 問中)";

// Question reader
const char jpMatrixSize[] = "行列サイズは 9(3*3),16(4*4),25(5*5)でなければなりません。\n%s";
// One %d for the previous line's count, then a %s on a line of its own.
const char jpDataCount[] = "項目数エラー(前の行は %d)\n%s";

// Board and solve
const char jpDuplicated[] = "\nナンバー %d が  %d 行, %d 列 にセットできません!!\n";
const char jpMinimumGivens[] = "少なくとも %d 個の指定が必要";
const char jpInitialDataError[] = "問題データに誤りがあります(rc=%d)";
// Three %d: the rc, then the row and column of the cell.
const char jpInitialDataErrorAt[] = "問題データに誤りがあります(rc=%d): %d 行, %d 列";
// %5d pads the elapsed seconds to five places.
const char jpTimeout[] = "時間切れ;%5d 秒経過 ===";

// Redundancy check
const char jpRedundancyLevel[] = "冗長な場所が 最大 %d 個所あります(パラメータ指定は %d)。(%d ケース)";
const char jpNoRedundancy[] = "冗長な場所は有りません。";
const char jpRedundancyList[] = "---冗長性検査結果---";
const char jpTooManyRedundancy[] = "冗長な個所が %d 以上あります";

// Board report and candidate list
const char jpQuestionHeader[] = "------ 問題 ---- %d space --";
const char jpAnswerHeader[] = "------ 答 ------";
const char jpConflict[] = "---- 問題のデータに矛盾が有ります----";
const char jpAborted[] = "------ 頓挫 ------";
// Two %s printed back to back before the closing marks.
const char jpSuccess[] = "====== 完了 ======  %s%s !!";
// A joiner placed between two texts; its trailing newline puts the second text on a new line.
const char jpOr[] = " と\n";
const char jpVague[] = "?????? 問題データにあいまいな個所が有ります ??????";
// One %d, the number of places left unfilled.
const char jpFailure[] = "?????? 失敗です ( %d 個 残プレース) ??????";
const char jpCandidateHeader[] = "------ 残った場所に置く事が出来るナンバー ------\n";

// Reasons of the steps (/E, the records' steps): units, names and sentences
const char jpUnitRow[] = "{n} 行目";
const char jpUnitCol[] = "{n} 列目";
const char jpUnitBox[] = "ブロック {n}";
// {drop} names the removal that came first.
const char jpAfterRemoval[] = "（{drop}による候補削除の後）";
const char jpNameLastCell[] = "最後の空きマス";
const char jpWhyLastCell[] = "{unit} に残った空きマスはここだけ";
const char jpNameBoxPlace[] = "ブロック内の唯一の場所";
const char jpNameRowPlace[] = "行内の唯一の場所";
const char jpNameColPlace[] = "列内の唯一の場所";
// Shared by the box, row and column only-place names above; {unit} is one of the unit texts and
// {n} the number.
const char jpWhyOnlyPlace[] = "{unit} で {n} を置ける場所はここだけ";
const char jpNameOnlyNumber[] = "マスに入る唯一のナンバー";
const char jpWhyOnlyNumber[] = "行・列・ブロックに無いナンバーは {n} だけ";
const char jpNameHiddenLine[] = "行・列の隠れたシングル";
const char jpNameHiddenBox[] = "ブロックの隠れたシングル";
// Serves both hidden-single names above.
const char jpWhyHidden[] = "{unit} で {n} を候補に持つマスはここだけ";
const char jpNameSingle[] = "唯一の候補";
const char jpWhySingle[] = "このマスに残った候補は {n} だけ";
const char jpNameTrial[] = "試行";
const char jpWhyTrial[] = "盤面のコピーでここに {n} を試す";
const char jpNameTrialSearch[] = "試行による探索";
// {depth} is the trial depth and {n} the only number that leads to a solution at this cell.
const char jpWhyTrialSearch[] = "深さ {depth} までの試行で、ここで解にいたるのは {n} だけ";
// Claiming and pointing texts come in row and column pairs that differ only in the unit they name.
const char jpNameClaimRow[] = "行からのボックス・ライン削減";
const char jpWhyClaimRow[] = "行の中で一つのブロックにしか置けないナンバーを、そのブロックの他のマスから消す";
const char jpNameClaimCol[] = "列からのボックス・ライン削減";
const char jpWhyClaimCol[] = "列の中で一つのブロックにしか置けないナンバーを、そのブロックの他のマスから消す";
const char jpNamePointRow[] = "行へのポインティング";
const char jpWhyPointRow[] = "ブロックの中で一つの行にしか置けないナンバーを、その行の他のマスから消す";
const char jpNamePointCol[] = "列へのポインティング";
const char jpWhyPointCol[] = "ブロックの中で一つの列にしか置けないナンバーを、その列の他のマスから消す";
const char jpNamePairRow[] = "行のネイキッドペア";
const char jpWhyPairRow[] = "同じ二つの候補を持つ行の二つのマスが、行の他のマスからその二つを消す";
const char jpNamePairCol[] = "列のネイキッドペア";
const char jpWhyPairCol[] = "同じ二つの候補を持つ列の二つのマスが、列の他のマスからその二つを消す";
const char jpNamePairBox[] = "ブロックのネイキッドペア";
const char jpWhyPairBox[] = "同じ二つの候補を持つブロックの二つのマスが、ブロックの他のマスからその二つを消す";
// {unit} and {unit2} are two different units. {numbers} are the numbers confined to the second,
// {cells} its cells, and {removed} what gets deleted.
const char jpRemoveClaim[] = "ボックス・ライン削減：{unit} の {numbers} は {unit2} の中（{cells}）にしかないので、{removed} を削除";
const char jpRemovePoint[] = "ポインティング：{unit} の {numbers} は {unit2} の中（{cells}）にしかないので、{removed} を削除";
const char jpRemovePair[] = "ネイキッドペア {numbers}（{cells}）により、{removed} を削除";
// The extended ladder (/X)
const char jpNameXWingRow[] = "行のXウィング";
const char jpWhyXWingRow[] = "二つの行でナンバーの置ける場所が同じ二つの列に限られるとき、その列の他のマスからナンバーを消す";
const char jpRemoveXWingRow[] = "行のXウィング {numbers}（{cells}）により、{removed} を削除";
const char jpNameXWingCol[] = "列のXウィング";
const char jpWhyXWingCol[] = "二つの列でナンバーの置ける場所が同じ二つの行に限られるとき、その行の他のマスからナンバーを消す";
const char jpRemoveXWingCol[] = "列のXウィング {numbers}（{cells}）により、{removed} を削除";
const char jpNameSwordfishRow[] = "行のソードフィッシュ";
const char jpWhySwordfishRow[] = "三つの行でナンバーの置ける場所が同じ三つの列に限られるとき、その列の他のマスからナンバーを消す";
const char jpRemoveSwordfishRow[] = "行のソードフィッシュ {numbers}（{cells}）により、{removed} を削除";
const char jpNameSwordfishCol[] = "列のソードフィッシュ";
const char jpWhySwordfishCol[] = "三つの列でナンバーの置ける場所が同じ三つの行に限られるとき、その行の他のマスからナンバーを消す";
const char jpRemoveSwordfishCol[] = "列のソードフィッシュ {numbers}（{cells}）により、{removed} を削除";
const char jpNameJellyfishRow[] = "行のジェリーフィッシュ";
const char jpWhyJellyfishRow[] = "四つの行でナンバーの置ける場所が同じ四つの列に限られるとき、その列の他のマスからナンバーを消す";
const char jpRemoveJellyfishRow[] = "行のジェリーフィッシュ {numbers}（{cells}）により、{removed} を削除";
const char jpNameJellyfishCol[] = "列のジェリーフィッシュ";
const char jpWhyJellyfishCol[] = "四つの列でナンバーの置ける場所が同じ四つの行に限られるとき、その行の他のマスからナンバーを消す";
const char jpRemoveJellyfishCol[] = "列のジェリーフィッシュ {numbers}（{cells}）により、{removed} を削除";
const char jpNameSkyscraper[] = "スカイスクレイパー";
const char jpWhySkyscraper[] = "ナンバーの置ける場所が二つずつの平行な二つの線で、片方の端どうしが同じ線にあるとき、もう片方の端の一方にナンバーが入るので、両方から見えるマスからナンバーを消す";
const char jpRemoveSkyscraper[] = "スカイスクレイパー {numbers}（{cells}）により、{removed} を削除";
const char jpNameKite[] = "2ストリングカイト";
const char jpWhyKite[] = "ナンバーの置ける場所が二つずつの行と列で、片方の端どうしが同じブロックにあるとき、遠い端の一方にナンバーが入るので、両方から見えるマスからナンバーを消す";
const char jpRemoveKite[] = "2ストリングカイト {numbers}（{cells}）により、{removed} を削除";
const char jpNameEmptyRectangle[] = "エンプティレクタングル";
const char jpWhyEmptyRectangle[] = "ブロックの中でナンバーの置ける場所が一つの行と一つの列に限られ、ナンバーを二か所にしか置けない線の片端がその行か列にあるとき、もう片端の線とブロックの線の交わるマスからナンバーを消す";
// Unlike the other removal lines, this one also names two units, {unit} and {unit2}.
const char jpRemoveEmptyRectangle[] = "{unit} のエンプティレクタングル {numbers} と {unit2}（{cells}）により、{removed} を削除";
const char jpNameXYWing[] = "XYウィング";
const char jpWhyXYWing[] = "候補 xy のマスが候補 xz と yz のマスから見えるとき、そのどちらかに z が入るので、両方から見えるマスから z を消す";
const char jpRemoveXYWing[] = "XYウィング {numbers}（{cells}）により、{removed} を削除";
const char jpNameXYZWing[] = "XYZウィング";
const char jpWhyXYZWing[] = "候補 xyz のマスが候補 xz と yz のマスから見えるとき、三つのどれかに z が入るので、三つすべてから見えるマスから z を消す";
const char jpRemoveXYZWing[] = "XYZウィング {numbers}（{cells}）により、{removed} を削除";
const char jpNameWWing[] = "Wウィング";
const char jpWhyWWing[] = "同じ候補 xy の二つのマスが、x を二か所にしか置けない線（その両端が一つずつを見る）でつながるとき、どちらかに y が入るので、両方から見えるマスから y を消す";
// {unit} here is the line that links the two cells.
const char jpRemoveWWing[] = "Wウィング {numbers}（{cells}、{unit} でつながる）により、{removed} を削除";
const char jpNameRectangle1[] = "ユニークレクタングル タイプ1";
const char jpWhyRectangle1[] = "二つのブロックにまたがる長方形の三つの角の候補が xy だけのとき、四つ目の角に x か y が入ると解が二つになるので、そこから x と y を消す";
const char jpRemoveRectangle1[] = "ユニークレクタングル タイプ1 {numbers}（{cells}）により、{removed} を削除";
const char jpNameRectangle2[] = "ユニークレクタングル タイプ2";
const char jpWhyRectangle2[] = "二つのブロックにまたがる長方形の二つの角の候補が xy だけ、残る二つが xy と同じ z のとき、その二つのどちらかに z が入るので、両方から見えるマスから z を消す";
const char jpRemoveRectangle2[] = "ユニークレクタングル タイプ2 {numbers}（{cells}）により、{removed} を削除";
const char jpNameRectangle4[] = "ユニークレクタングル タイプ4";
const char jpWhyRectangle4[] = "二つのブロックにまたがる長方形の二つの角の候補が xy だけで、残る二つを含む区画で x がその二つにしか置けないとき、どちらかが x なので、二つから y を消す";
// {unit} is the unit where x fits only in the two remaining corners.
const char jpRemoveRectangle4[] = "ユニークレクタングル タイプ4 {numbers}（{cells}、{unit}）により、{removed} を削除";
const char jpNameBugPlusOne[] = "BUG+1";
const char jpWhyBugPlusOne[] = "候補が三つのマス一つを除き、すべての空きマスの候補が二つのとき、そのマスの区画に三回現れるナンバーがなければ解はないか二つになるので、そのマスの他の候補を消す";
// States the cell's numbers in {numbers} before the removal.
const char jpRemoveBugPlusOne[] = "BUG+1 により {cells} は {numbers}、{removed} を削除";
const char jpNameXChain[] = "Xチェーン";
const char jpWhyXChain[] = "一つのナンバーについて、区画に二か所しかない強いリンクと、互いに見える二か所の弱いリンクを交互につないだ鎖の両端のどちらかにナンバーが入るので、両端から見えるマスからナンバーを消す";
// {chain} stands for the whole chain written out, in place of a cell list.
const char jpRemoveXChain[] = "Xチェーン {numbers}：{chain} により、{removed} を削除";
const char jpNameXYChain[] = "XYチェーン";
const char jpWhyXYChain[] = "候補が二つのマスを、隣どうしが互いに見えて同じナンバーを持つようにつないだ鎖で、最初が z でなければ最後が z になるので、両端から見えるマスから z を消す";
const char jpRemoveXYChain[] = "XYチェーン {numbers}：{chain} により、{removed} を削除";
const char jpNameAic[] = "交互推論チェーン";
const char jpWhyAic[] = "強いリンク（どちらかが入る）と弱いリンク（両方は入らない）を交互につないだ候補の鎖で、最初か最後の候補が入るので、その両方と両立しない候補を消す";
// The alternating chain names no separate numbers; {chain} carries them.
const char jpRemoveAic[] = "交互推論チェーン：{chain} により、{removed} を削除";
// One entry of a removal list: the cells, then the number taken from them.
const char jpRemovedFrom[] = "{cells} から {n}";
// Separators used when joining cells and list items.
const char jpCellsAnd[] = " と ";
const char jpListComma[] = "、";
// Chains of a trial step
const char jpChainIf[] = "{cell} = {n} とすると:";
const char jpChainPlace[] = "{cell} = {n}（{reason}）";
const char jpChainNoCandidate[] = "{cell} に候補が残らないので、{assumed} は {not} ではない";
const char jpChainNoPlace[] = "{unit} に {n} を置けるマスがないので、{assumed} は {not} ではない";
// {numbers} lists the candidates of {cell} that are tried one after another.
const char jpChainTrials[] = "手筋はここで尽きる。{cell} の候補 {numbers} をそれぞれ試すと、どれも行き詰まる:";
const char jpChainSo[] = "よって {assumed} は {not} ではない";
const char jpChainCut[] = "（この先の試行は長すぎるので省略）";
const char jpChainCutDeep[] = "（この先の試行は 15 段より深くなるので省略）";
const char jpChainCutWide[] = "（候補が 10 個未満のマスがなく、試行できないので省略）";

// Memory manager
const char jpUmallocZero[] = "umalloc:要求長が 0";
const char jpUcallocZero[] = "ucalloc:要求長が 0";
const char jpUfreeNull[] = "ufree:NULL アドレスパラメータ";
// %08lX expects an unsigned long and prints it as eight zero-padded upper-case hex digits.
const char jpUfreeNotMalloc[] = "ufree:%08lX は malloc されていません";
const char jpUfreeDestroyed[] = "ufree:%08lX が壊れています";

// Hint (/W)
const char jpHintWrong[] = "自分の数字 r%dc%d = %d は誤りです (誤りは全部で %d 個)";
const char jpHintComplete[] = "盤面は完成しています";
const char jpHintNoCompletion[] = "問題には解がありません";
const char jpHintMany[] = "問題には解が複数あります";
const char jpHintUnknown[] = "時間内に問題の解が求まりませんでした";
const char jpHintRefused[] = "/W の盤面がこの問題に合いません";

// Page prompt
const char jpPagePrompt[] = "--続き-- キーをどれか押して下さい．．．";

// Every text above, in one order in both copies. A new text goes here too.
const char* const jpTable[] = {
    jpBanner, jpUsage1, jpUsage3, jpUsage4, jpUsage5, jpUsage6, jpUsage7,
    jpUsage8, jpUsage9, jpUsage10, jpUsage11, jpUsage12, jpUsage13, jpUsage14,
    jpUsage15, jpUsage22, jpUsage30, jpUsage31, jpUsage32, jpHelpM, jpHelpK, jpHelpJ,
    jpHelpOc, jpHelpOj, jpHelpG, jpHelpS, jpHelpStdin, jpHelpHelp, jpHelpVersion, jpNoFileName,
    jpSummary, jpMatrixSize, jpDataCount, jpDuplicated, jpMinimumGivens,
    jpInitialDataError, jpInitialDataErrorAt, jpTimeout, jpRedundancyLevel, jpNoRedundancy, jpRedundancyList,
    jpTooManyRedundancy, jpQuestionHeader, jpAnswerHeader, jpConflict, jpAborted,
    jpSuccess, jpOr, jpVague, jpFailure, jpCandidateHeader, jpUmallocZero,
    jpUcallocZero, jpUfreeNull, jpUfreeNotMalloc, jpUfreeDestroyed, jpPagePrompt,
    jpHelpE, jpUnitRow, jpUnitCol, jpUnitBox, jpAfterRemoval, jpNameLastCell, jpWhyLastCell, jpNameBoxPlace,
    jpNameRowPlace, jpNameColPlace, jpWhyOnlyPlace, jpNameOnlyNumber, jpWhyOnlyNumber, jpNameHiddenLine,
    jpNameHiddenBox, jpWhyHidden, jpNameSingle, jpWhySingle, jpNameTrial, jpWhyTrial, jpNameTrialSearch,
    jpWhyTrialSearch, jpNameClaimRow, jpWhyClaimRow, jpNameClaimCol, jpWhyClaimCol, jpNamePointRow,
    jpWhyPointRow, jpNamePointCol, jpWhyPointCol, jpNamePairRow, jpWhyPairRow, jpNamePairCol, jpWhyPairCol,
    jpNamePairBox, jpWhyPairBox, jpRemoveClaim, jpRemovePoint, jpRemovePair, jpRemovedFrom, jpCellsAnd, jpListComma,
    jpChainIf, jpChainPlace, jpChainNoCandidate, jpChainNoPlace, jpChainTrials, jpChainSo, jpChainCut, jpChainCutDeep, jpChainCutWide,
    jpHintWrong, jpHintComplete, jpHintNoCompletion, jpHintMany, jpHintUnknown, jpHintRefused,
    jpNameXWingRow, jpWhyXWingRow, jpRemoveXWingRow, jpNameXWingCol, jpWhyXWingCol, jpRemoveXWingCol,
    jpNameSwordfishRow, jpWhySwordfishRow, jpRemoveSwordfishRow, jpNameSwordfishCol, jpWhySwordfishCol,
    jpRemoveSwordfishCol, jpNameJellyfishRow, jpWhyJellyfishRow, jpRemoveJellyfishRow, jpNameJellyfishCol,
    jpWhyJellyfishCol, jpRemoveJellyfishCol, jpNameSkyscraper, jpWhySkyscraper, jpRemoveSkyscraper,
    jpNameKite, jpWhyKite, jpRemoveKite, jpNameEmptyRectangle, jpWhyEmptyRectangle, jpRemoveEmptyRectangle,
    jpNameXYWing, jpWhyXYWing, jpRemoveXYWing, jpNameXYZWing, jpWhyXYZWing, jpRemoveXYZWing, jpNameWWing,
    jpWhyWWing, jpRemoveWWing, jpNameRectangle1, jpWhyRectangle1, jpRemoveRectangle1, jpNameRectangle2,
    jpWhyRectangle2, jpRemoveRectangle2, jpNameRectangle4, jpWhyRectangle4, jpRemoveRectangle4,
    jpNameBugPlusOne, jpWhyBugPlusOne, jpRemoveBugPlusOne,
    jpNameXChain, jpWhyXChain, jpRemoveXChain, jpNameXYChain, jpWhyXYChain, jpRemoveXYChain, jpNameAic, jpWhyAic, jpRemoveAic,
    nullptr,
};

#ifdef VOK_JP_CP932
// jpUtf8 compares table entries by address, not by content. Only these exact arrays find their
// twin, at the same index in the other table, and any other text comes back as it was.
const char* const* jpTableCp932() { return jpTable; }
#else
}  // namespace utf8

// The namespace keeps the UTF-8 copies from clashing with the same-named globals of the CP932
// copy.
const char* const* jpTableUtf8() { return utf8::jpTable; }
#endif

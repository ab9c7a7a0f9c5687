" The vim syntax and file-type detection, run headless by ./run on the grammar test file of the
" VS Code extension (../../vscode/test/korvane.test.kvs). Each check finds the first place of a
" pattern on a source line (one not starting with //) and names the syntax group there.
" Failures are written to the file named by g:report; vim exits non-zero on any.
let s:here = expand('<sfile>:p:h')
let &runtimepath = fnamemodify(s:here, ':h') . ',' . &runtimepath
filetype on
syntax on
let s:failures = []

function! s:Check(pattern, group, ...) abort
  let l:offset = a:0 > 0 ? a:1 : 0
  let l:skip = a:0 > 1 ? a:2 : '^//'
  call cursor(1, 1)
  let l:found = search(a:pattern, 'cW', 0, 0, 'getline(".") =~# l:skip')
  if l:found == 0
    call add(s:failures, 'not found: ' . a:pattern)
    return
  endif
  let l:column = col('.') + l:offset
  let l:name = synIDattr(synID(l:found, l:column, 1), 'name')
  if l:name !=# a:group
    call add(s:failures, printf('line %d column %d (%s): %s, wanted %s', l:found, l:column, a:pattern, l:name, a:group))
  endif
endfunction

execute 'edit ' . fnameescape(s:here . '/../../vscode/test/korvane.test.kvs')
if &filetype !=# 'korvane'
  call add(s:failures, '*.kvs has file type "' . &filetype . '"')
endif
call s:Check('\<if\> (x', 'korvaneConditional')
call s:Check('\<else\>', 'korvaneConditional')
call s:Check('\<while\>', 'korvaneRepeat')
call s:Check('\<for\>', 'korvaneRepeat')
call s:Check('\<function\>', 'korvaneStatement')
call s:Check('\<grow\>', 'korvaneFunction')
call s:Check('\<return\>', 'korvaneStatement')
call s:Check('\<exit\>', 'korvaneStatement')
call s:Check('\<sleep\>', 'korvaneStatement')
call s:Check('\<print\>', 'korvaneStatement')
call s:Check('\<array\>', 'korvaneType')
call s:Check('"hello', 'korvaneQuote')
call s:Check('hello"', 'korvaneName')
for s:word in ['time', 'int', 'sin', 'cos', 'tan', 'asin', 'acos', 'atan', 'sqrt', 'rnd', 'random']
  call s:Check('\<' . s:word . '\>', 'korvaneBuiltin')
endfor
for s:word in ['load', 'new', 'delete', 'status']
  call s:Check('\<' . s:word . '\>', 'korvaneLifecycle')
endfor
for s:word in ['scene', 'object', 'light', 'skybox', 'shadow', 'csg', 'flare', 'particle', 'water',
             \ 'fluide', 'texgfx', 'framer', 'deform', 'bloom', 'glow', 'blur', 'radio']
  call s:Check('^    .*\zs\<' . s:word . '\> ', 'korvaneEntity')
endfor
for s:word in ['cObject', 'cLight', 'cSkybox', 'cShadow', 'cCSG', 'cFlare', 'cParticle', 'cWater', 'cFluide',
             \ 'cTexgfx', 'cTextgfx', 'cFramer', 'cDeform', 'cBloom', 'cGlow', 'cBlur', 'cRadio', 'cRad']
  call s:Check('\<' . s:word . '\>', 'korvaneClass')
endfor
call s:Check('cObjPX', 'korvaneStatusName')
call s:Check('cCamPZ', 'korvaneStatusName')
call s:Check('cFluid\>', 'korvaneIdentifier')
for s:word in ['objects', 'timer', 'integer', 'radios', 'iff', 'If', '_if', 'if_', 'x9_y']
  call s:Check('\<' . s:word . '\>', 'korvaneIdentifier')
endfor
for s:number in ['42', '3\.5', ' \zs\.5', '007', '1\.2', '\.3;']
  call s:Check(s:number, 'korvaneNumber')
endfor
call s:Check('9x', 'korvaneNumber')
call s:Check('9x', 'korvaneIdentifier', 1)
for s:operator in ['++', '--', '+=', '-=', '\*=', '/=', '%=', '>=', '<=', '==', '!=', '&&', '||', '!e', ' \zs% ', '=\zs<']
  call s:Check(s:operator, 'korvaneOperator')
endfor
for s:delimiter in [' = b\zs;', '"ball"\zs,', 'grow\zs(', '(v\zs)', ') \zs{', '2; \zs}', 'grid\zs\[', '4\zs\]', 'x\zs\.y']
  call s:Check(s:delimiter, 'korvaneDelimiter')
endfor
for s:invalid in ['b \zs& c', 'c \zs| d', 'd \zs#', '# \zs\$', '\$ \zs:', ': \zs?', '? \zs@', '@ \zs\\',
              \ "\\ \\zs'", "' \\zs\\^", '\^ \zs`', '` \zs\~']
  call s:Check(s:invalid, 'korvaneError')
endfor
call s:Check('car\zs\.3ds', 'korvaneQuotedError')
" Comment lines themselves; assertion lines (// then ^ or <-) are still passed over.
let s:assertion = '^//\s*[<^]'
call s:Check('^// a line comment', 'korvaneLineComment', 0, s:assertion)
call s:Check('// the rest', 'korvaneLineComment', 0, s:assertion)
call s:Check('/\* a block', 'korvaneBlockComment', 0, s:assertion)
call s:Check('with // and if', 'korvaneBlockComment', 0, s:assertion)
call s:Check('inside \*/ \zsx9_y', 'korvaneIdentifier', 0, s:assertion)

" script.txt, the engine's scene script, is a Korvane script too, though *.txt is plain text.
execute 'edit ' . fnameescape(tempname() . '-dir/script.txt')
if &filetype !=# 'korvane'
  call add(s:failures, 'script.txt has file type "' . &filetype . '"')
endif

call writefile(s:failures, g:report)
if empty(s:failures)
  qall!
endif
cquit!

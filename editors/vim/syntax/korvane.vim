" Vim syntax file
" Language:    Korvane scene script (script.txt, *.kvs)
" Tokens as the engine's lexer forms them: keywords only as whole words, numbers without sign or
" exponent, // and /* */ comments, a quote mark around one identifier (there are no strings),
" every other character an error.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Letters, digits and underscores make words, so `timer` and `objects` are identifiers.
syntax iskeyword @,48-57,_

syntax keyword korvaneConditional if else
syntax keyword korvaneRepeat      while for
syntax keyword korvaneStatement   function return exit sleep print
syntax keyword korvaneType        array
syntax keyword korvaneBuiltin     int sin cos tan asin acos atan sqrt rnd random time
syntax keyword korvaneLifecycle   load new delete status
syntax keyword korvaneEntity      scene object light skybox shadow csg flare particle water fluide
syntax keyword korvaneEntity      texgfx framer deform bloom glow blur radio
syntax keyword korvaneClass       cObject cLight cSkybox cShadow cCSG cFlare cParticle cWater cFluide
syntax keyword korvaneClass       cTexgfx cTextgfx cFramer cDeform cBloom cGlow cBlur cRadio cRad
syntax keyword korvaneStatusName  cObjPX cObjPY cObjPZ cObjRX cObjRY cObjRZ
syntax keyword korvaneStatusName  cCamPX cCamPY cCamPZ cCamRX cCamRY cCamRZ

" Anything the lexer does not know; the rules below take the characters it does.
" Of two matches at one place the later one wins, so `.5` is a number and `//` a comment.
syntax match korvaneError      "[^ \t]"
syntax match korvaneDelimiter  "[][;,(){}.]"
syntax match korvaneOperator   "++\|--\|[-+*/%]=\?\|[=!<>]=\?\|&&\|||"
syntax match korvaneIdentifier "[A-Za-z_][A-Za-z0-9_]*"
syntax match korvaneNumber     "[0-9]*\.[0-9]\+\|[0-9]\+"
syntax match korvaneFunction   "\(\<function\s\+\)\@<=[A-Za-z_][A-Za-z0-9_]*"
syntax region korvaneQuoted    matchgroup=korvaneQuote start=+"+ end=+"\|$+ contains=korvaneName,korvaneQuotedError oneline
syntax match korvaneName       "[A-Za-z_][A-Za-z0-9_]*" contained
syntax match korvaneQuotedError "[^A-Za-z0-9_" \t]" contained

syntax keyword korvaneTodo     TODO FIXME XXX contained
syntax match korvaneLineComment "//.*$" contains=korvaneTodo,@Spell
syntax region korvaneBlockComment start="/\*" end="\*/" contains=korvaneTodo,@Spell

syntax sync ccomment korvaneBlockComment minlines=200

highlight default link korvaneConditional  Conditional
highlight default link korvaneRepeat       Repeat
highlight default link korvaneStatement    Statement
highlight default link korvaneType         Type
highlight default link korvaneBuiltin      Function
highlight default link korvaneLifecycle    Keyword
highlight default link korvaneEntity       Keyword
highlight default link korvaneClass        Structure
highlight default link korvaneStatusName   Constant
highlight default link korvaneFunction     Function
highlight default link korvaneNumber       Number
highlight default link korvaneOperator     Operator
highlight default link korvaneDelimiter    Delimiter
highlight default link korvaneQuote        String
highlight default link korvaneName         String
highlight default link korvaneQuotedError  Error
highlight default link korvaneError        Error
highlight default link korvaneTodo         Todo
highlight default link korvaneLineComment  Comment
highlight default link korvaneBlockComment Comment

let b:current_syntax = "korvane"

let &cpo = s:cpo_save
unlet s:cpo_save

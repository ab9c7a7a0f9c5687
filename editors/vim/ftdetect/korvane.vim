" Korvane scene scripts: *.kvs anywhere, and script.txt (the engine's scene script).
" script.txt is set outright, since *.txt files are otherwise plain text.
autocmd BufRead,BufNewFile *.kvs setfiletype korvane
autocmd BufRead,BufNewFile script.txt set filetype=korvane

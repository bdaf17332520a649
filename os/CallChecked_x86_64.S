# ysl_call_checked(fn, args, count, stackDelta) for x86-64 Windows (GAS, AT&T syntax): the first four
# arguments go in RCX, RDX, R8 and R9, the rest on the stack above the 32-byte home area. The caller removes
# the arguments in this convention, so a callee that keeps it leaves the stack pointer where it was; the
# delta still tells one that does not, and the stack is rebuilt from RBP either way.
        .text
        .globl  ysl_call_checked
        .def    ysl_call_checked; .scl 2; .type 32; .endef
ysl_call_checked:
        pushq   %rbp
        movq    %rsp, %rbp
        pushq   %rbx
        pushq   %rsi
        pushq   %rdi
        pushq   %r12                    # RSP = RBP - 32, 16-byte aligned
        movq    %rcx, %r10              # fn
        movq    %rdx, %rsi              # args
        movslq  %r8d, %r12              # count
        movq    %r9, %rbx               # stackDelta
        # Room for the home area and the arguments past the fourth, rounded up to 16 bytes.
        movq    %r12, %rax
        subq    $4, %rax
        jge     1f
        xorl    %eax, %eax
1:      leaq    47(,%rax,8), %rax
        andq    $-16, %rax
        subq    %rax, %rsp
        # Arguments 5 and on, at RSP + 32 + 8 * (i - 4).
        movq    $4, %rcx
2:      cmpq    %r12, %rcx
        jge     3f
        movq    (%rsi,%rcx,8), %rax
        movq    %rax, (%rsp,%rcx,8)
        incq    %rcx
        jmp     2b
3:      xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %r8d, %r8d
        xorl    %r9d, %r9d
        cmpq    $1, %r12
        jl      4f
        movq    (%rsi), %rcx
        cmpq    $2, %r12
        jl      4f
        movq    8(%rsi), %rdx
        cmpq    $3, %r12
        jl      4f
        movq    16(%rsi), %r8
        cmpq    $4, %r12
        jl      4f
        movq    24(%rsi), %r9
4:      movq    %rsp, %rdi              # the stack pointer before the call
        call    *%r10
        movq    %rsp, %rcx
        subq    %rdi, %rcx              # after minus before
        testq   %rbx, %rbx
        jz      5f
        movl    %ecx, (%rbx)
5:      leaq    -32(%rbp), %rsp
        popq    %r12
        popq    %rdi
        popq    %rsi
        popq    %rbx
        popq    %rbp
        ret
